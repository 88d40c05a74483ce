#include "png_encode.hpp"

#include <png.h>

namespace tarnvale::workbench {

std::expected<std::vector<unsigned char>, std::string> encode_png(std::span<const std::uint8_t> pixels,
                                                                  std::uint32_t width, std::uint32_t height) {
  if (pixels.size() / 4 / (width == 0 ? 1 : width) < height) return std::unexpected("pixel buffer too short");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  // One pass into a buffer of the worst-case size, then trimmed: asking
  // libpng for the exact size first would compress everything twice.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<unsigned char> out(size);
  const int ok = png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  if (ok == 0) {
    std::string reason = image.message;
    png_image_free(&image);
    return std::unexpected(std::move(reason));
  }
  out.resize(size);
  return out;
}

}  // namespace tarnvale::workbench
