#include "tarnvale/workbench/output/png_encode.hpp"

#include <cstdlib>
#include <memory>

#include <fmt/format.h>
#include <spng.h>

#include "tarnvale/workbench/output/output_file.hpp"

namespace tarnvale::workbench {

namespace {

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
struct BufferFree {
  void operator()(void* buffer) const { std::free(buffer); }
};

}  // namespace

std::expected<std::vector<unsigned char>, std::string> encode_png(std::span<const std::uint8_t> pixels,
                                                                  std::uint32_t width, std::uint32_t height) {
  const std::size_t size = std::size_t{width} * height * 4;
  if (size == 0) return std::unexpected("the image has no pixels");
  if (pixels.size() < size) return std::unexpected("pixel buffer too short");
  const std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return std::unexpected("out of memory");
  // Fast compression with one cheap filter: thumbnails of noisy textures
  // compress little better at zlib's default level, at several times the cost.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, kPngCompressionLevel);
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
  spng_ihdr header{};
  header.width = width;
  header.height = height;
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int error = spng_set_ihdr(ctx.get(), &header);
  if (error == 0) error = spng_encode_image(ctx.get(), pixels.data(), size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (error != 0) return std::unexpected(spng_strerror(error));
  std::size_t length = 0;
  const std::unique_ptr<void, BufferFree> png(spng_get_png_buffer(ctx.get(), &length, &error));
  if (!png) return std::unexpected(spng_strerror(error));
  const auto* bytes = static_cast<const unsigned char*>(png.get());
  return std::vector<unsigned char>(bytes, bytes + length);
}

tools::RunResult<void> write_png(const std::filesystem::path& path, std::span<const std::uint8_t> pixels,
                                 std::uint32_t width, std::uint32_t height) {
  auto png = encode_png(pixels, width, height);
  if (!png) return std::unexpected(tools::RunError(png.error()).context(fmt::format("encode {}", path.string())));
  return write_file(path, *png);
}

}  // namespace tarnvale::workbench
