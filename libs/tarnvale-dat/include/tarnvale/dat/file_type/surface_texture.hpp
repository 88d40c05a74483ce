#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// The Texture records of one textured Surface, lowest resolution first: the
// last identifier is the highest-resolution image.
struct SurfaceTexture {
  std::uint32_t id = 0;
  std::uint32_t unknown_int = 0;
  std::uint8_t unknown_byte = 0;
  std::vector<std::uint32_t> textures;

  static ReadResult<SurfaceTexture> unpack(std::span<const std::uint8_t> bytes);
};

}  // namespace tarnvale
