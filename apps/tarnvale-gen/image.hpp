#pragma once

#include <cstdint>
#include <vector>

namespace tarnvale_gen {

// An RGBA8 image, rows top to bottom, bytes R, G, B, A.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// The next level of a mipmap chain: half as wide and high (never below one
// pixel), each pixel the average of the 2 x 2 pixels it covers.
Image half_size(const Image& image);

}  // namespace tarnvale_gen
