// Unpacks the input as a graphics object: every outcome must be a value (an
// object or a reader error), within bounded time, memory and stack. The
// reader of what counting needs must agree: it fails exactly when unpack
// fails, and otherwise reads the same surfaces and drawing polygon sides.
#include <cstdint>

#include "tarnvale/dat/file_type/gfx_obj.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnvale::ByteCursor cursor({data, size});
  auto gfx = tarnvale::GfxObj::unpack(cursor);
  if (cursor.position() > size) __builtin_trap();
  if (gfx && (gfx->physics_bsp.has_value() != ((gfx->flags & 0x1) != 0))) __builtin_trap();

  tarnvale::ByteCursor sides_cursor({data, size});
  const auto sides = tarnvale::GfxObjDrawingSides::read(sides_cursor);
  if (sides.has_value() != gfx.has_value()) __builtin_trap();
  if (!gfx) return 0;
  if (sides->surfaces != gfx->surfaces || sides->drawing_polygons.size() != gfx->drawing_polygons.size()) {
    __builtin_trap();
  }
  for (const tarnvale::PolygonSides& p : sides->drawing_polygons) {
    const auto found = gfx->drawing_polygons.find(p.id);
    if (found == gfx->drawing_polygons.end() || found->second.pos_surface != p.pos_surface ||
        found->second.neg_surface != p.neg_surface) {
      __builtin_trap();
    }
  }
  return 0;
}
