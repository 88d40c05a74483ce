#pragma once

#include <cstdint>

namespace tarnvale_gen {

// Hands out file identifiers by record type; the top byte of an identifier
// names the type of its record, as in a client's archives.
class IdAllocator {
 public:
  std::uint32_t gfx_obj() { return 0x01000000u | ++gfx_objs_; }
  std::uint32_t setup() { return 0x02000000u | ++setups_; }
  std::uint32_t palette() { return 0x04000000u | ++palettes_; }
  std::uint32_t surface_texture() { return 0x05000000u | ++surface_textures_; }
  std::uint32_t texture() { return 0x06000000u | ++textures_; }
  std::uint32_t surface() { return 0x08000000u | ++surfaces_; }

 private:
  std::uint32_t gfx_objs_ = 0, setups_ = 0, palettes_ = 0, surface_textures_ = 0, textures_ = 0, surfaces_ = 0;
};

}  // namespace tarnvale_gen
