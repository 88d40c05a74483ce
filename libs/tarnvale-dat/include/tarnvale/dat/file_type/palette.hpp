#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// The colours that palettized textures index into, each packed 0xAARRGGBB
// (bytes B, G, R, A in the file).
struct Palette {
  std::uint32_t id = 0;
  std::vector<std::uint32_t> colors;

  static ReadResult<Palette> unpack(std::span<const std::uint8_t> bytes);
};

}  // namespace tarnvale
