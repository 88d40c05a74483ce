// SurfaceTexture::unpack on any bytes: a value or a reader error, never a
// list longer than the bytes could hold.
#include <cstdint>
#include <span>

#include "tarnvale/dat/file_type/surface_texture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto record = tarnvale::SurfaceTexture::unpack(std::span(data, size));
  if (record && 13 + 4 * record->textures.size() > size) __builtin_trap();
  return 0;
}
