#include "tarnvale/workbench/output/png_encode.hpp"

#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include <fmt/format.h>
#include <libdeflate.h>

#include "tarnvale/workbench/output/output_file.hpp"

namespace tarnvale::workbench {

// The PNG file is written here rather than by libspng, whose encoder is
// bound to zlib: libdeflate compresses the survey's thousands of thumbnails
// about three times faster at its fastest level, and smaller. The container
// is simple: the signature, then IHDR, one IDAT holding the zlib stream of
// the rows (each after its filter byte), and IEND, each chunk with its CRC.
namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Colour type 6, truecolour with alpha, at 8 bits a channel.
constexpr unsigned char kBitDepth = 8;
constexpr unsigned char kColourTypeRgba = 6;
// The largest side PNG allows.
constexpr std::uint32_t kMaxSide = 0x7FFFFFFF;

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

void put_u32(std::vector<unsigned char>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// Appends a chunk: its length, type and data, and the CRC of type and data.
void put_chunk(std::vector<unsigned char>& out, std::string_view type, std::span<const unsigned char> data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t crc_from = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, libdeflate_crc32(0, out.data() + crc_from, out.size() - crc_from));
}

// The rows with filter type 0 (none) before each: on these pictures the
// other filters cost time and gain little once libdeflate has matched.
std::vector<unsigned char> filtered_rows(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                         std::uint32_t height) {
  const std::size_t row = std::size_t{width} * 4;
  std::vector<unsigned char> rows((row + 1) * height);
  for (std::size_t y = 0; y < height; ++y) {
    rows[y * (row + 1)] = 0;
    std::memcpy(&rows[y * (row + 1) + 1], pixels.data() + y * row, row);
  }
  return rows;
}

}  // namespace

std::expected<std::vector<unsigned char>, std::string> encode_png(std::span<const std::uint8_t> pixels,
                                                                  std::uint32_t width, std::uint32_t height) {
  const std::size_t size = std::size_t{width} * height * 4;
  if (size == 0) return std::unexpected("the image has no pixels");
  if (pixels.size() < size) return std::unexpected("pixel buffer too short");
  if (width > kMaxSide || height > kMaxSide) return std::unexpected("the image is too large for PNG");
  const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      libdeflate_alloc_compressor(kPngCompressionLevel));
  if (!compressor) return std::unexpected("out of memory");

  const std::vector<unsigned char> rows = filtered_rows(pixels, width, height);
  std::vector<unsigned char> stream(libdeflate_zlib_compress_bound(compressor.get(), rows.size()));
  const std::size_t compressed =
      libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(), stream.data(), stream.size());
  // The bound makes room for incompressible data, so this cannot happen.
  if (compressed == 0) return std::unexpected("the compressed image does not fit its bound");
  // A chunk's length is at most 2^31 - 1.
  if (compressed > kMaxSide) return std::unexpected("the image is too large for PNG");
  stream.resize(compressed);

  std::vector<unsigned char> header;
  put_u32(header, width);
  put_u32(header, height);
  header.insert(header.end(), {kBitDepth, kColourTypeRgba, 0, 0, 0});  // deflate, adaptive filters, no interlace

  std::vector<unsigned char> png(kSignature.begin(), kSignature.end());
  png.reserve(png.size() + 3 * 12 + header.size() + stream.size());
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", stream);
  put_chunk(png, "IEND", {});
  return png;
}

tools::RunResult<void> write_png(const std::filesystem::path& path, std::span<const std::uint8_t> pixels,
                                 std::uint32_t width, std::uint32_t height) {
  auto png = encode_png(pixels, width, height);
  if (!png) return std::unexpected(tools::RunError(png.error()).context(fmt::format("encode {}", path.string())));
  return write_file(path, *png);
}

}  // namespace tarnvale::workbench
