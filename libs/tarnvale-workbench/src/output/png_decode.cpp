/*
 * Reads a PNG file into 8-bit RGBA pixels with libspng. Any picture wider or taller than max_side
 * is refused before its pixels are allocated, and every failure comes back as a message rather
 * than an exception.
 */
#include "tarnvale/workbench/output/png_decode.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fmt/format.h>
#include <spng.h>

#include "tarnvale/dat/io_error.hpp"

namespace tarnvale::workbench {

std::expected<RgbaImage, std::string> read_png(const std::filesystem::path& path, std::uint32_t max_side) {
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::unexpected(IoError::from_errno(errno).message);
  const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), &spng_ctx_free);
  if (!ctx) return std::unexpected("out of memory");
  int error = spng_set_png_file(ctx.get(), file.get());
  spng_ihdr header{};
  if (error == 0) error = spng_get_ihdr(ctx.get(), &header);
  if (error != 0) return std::unexpected(spng_strerror(error));
  // Only the header has been read so far, so an oversized picture costs no decoding; with max_side
  // 4096, a 5000 x 300 file fails with a message that names all three numbers.
  if (header.width > max_side || header.height > max_side) {
    return std::unexpected(fmt::format("{} x {} pixels, more than {} a side", header.width, header.height, max_side));
  }
  std::size_t size = 0;
  error = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
  if (error != 0) return std::unexpected(spng_strerror(error));
  RgbaImage image{header.width, header.height, std::vector<std::uint8_t>(size)};
  error = spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  if (error != 0) return std::unexpected(spng_strerror(error));
  return image;
}

}  // namespace tarnvale::workbench
