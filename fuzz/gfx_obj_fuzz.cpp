// Unpacks the input as a graphics object: every outcome must be a value (an
// object or a reader error), within bounded time, memory and stack.
#include <cstdint>

#include "tarnvale/dat/file_type/gfx_obj.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnvale::ByteCursor cursor({data, size});
  auto gfx = tarnvale::GfxObj::unpack(cursor);
  if (cursor.position() > size) __builtin_trap();
  if (gfx && (gfx->physics_bsp.has_value() != ((gfx->flags & 0x1) != 0))) __builtin_trap();
  return 0;
}
