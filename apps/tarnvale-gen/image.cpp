/*
 * Computes one mipmap level by box-filtering each 2 x 2 block of the source into one output pixel,
 * channel by channel.
 */
#include "image.hpp"

#include <algorithm>

namespace tarnvale_gen {

Image half_size(const Image& image) {
  const std::uint32_t width = std::max(image.width / 2, 1u), height = std::max(image.height / 2, 1u);
  Image out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  // A side of one pixel stays one: its "pair" is the pixel itself.
  const auto at = [&](std::uint32_t x, std::uint32_t y) {
    // Clamping the coordinates makes an odd or one-pixel side reuse its last row or column instead
    // of reading past the image.
    return &image.rgba[(std::size_t{std::min(y, image.height - 1)} * image.width + std::min(x, image.width - 1)) * 4];
  };
  std::uint8_t* o = out.rgba.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* a = at(2 * x, 2 * y);
      const std::uint8_t* b = at(2 * x + 1, 2 * y);
      const std::uint8_t* c = at(2 * x, 2 * y + 1);
      const std::uint8_t* d = at(2 * x + 1, 2 * y + 1);
      // The + 2 rounds to nearest: alphas 1, 2, 2, 2 sum to 7, and (7 + 2) / 4 gives 2.
      for (int k = 0; k < 4; ++k) *o++ = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
    }
  }
  return out;
}

}  // namespace tarnvale_gen
