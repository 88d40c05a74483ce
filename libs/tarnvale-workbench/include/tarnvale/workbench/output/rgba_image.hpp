#pragma once

#include <cstdint>
#include <vector>

namespace tarnvale::workbench {

// An RGBA8 image: width * height pixels, rows top to bottom, bytes R, G, B, A.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

}  // namespace tarnvale::workbench
