/*
 * Reads a PNG file into memory and decodes it with libspng to 8-bit RGBA, returning the image or
 * libspng's error text.
 */
#include "png_read.hpp"

#include <memory>

#include <spng.h>

#include "file_text.hpp"

namespace tarnvale::testing {

std::expected<workbench::RgbaImage, std::string> read_png(const std::filesystem::path& path) {
  const std::string bytes = read_file(path);
  // The unique_ptr frees the context on every return path.
  const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), &spng_ctx_free);
  if (!ctx) return std::unexpected("out of memory");
  int error = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  spng_ihdr header{};
  // Each step runs only when the earlier ones succeeded, so one check reports the first error.
  if (error == 0) error = spng_get_ihdr(ctx.get(), &header);
  std::size_t size = 0;
  if (error == 0) error = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
  if (error != 0) return std::unexpected(spng_strerror(error));
  // The pixel buffer is sized as libspng reports for RGBA8 output, so the decode fills it exactly.
  workbench::RgbaImage image{header.width, header.height, std::vector<std::uint8_t>(size)};
  error = spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, 0);
  if (error != 0) return std::unexpected(spng_strerror(error));
  return image;
}

}  // namespace tarnvale::testing
