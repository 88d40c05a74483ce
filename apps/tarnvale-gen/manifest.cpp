#include "manifest.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace tarnvale_gen {

namespace {

std::string_view material_text(const GeneratedSurface& s) {
  if (s.material) return material_name(*s.material);
  if (!s.category.empty()) return s.category;
  return "-";
}

}  // namespace

// Each line starts with its kind; fields are separated by one space and
// identifiers are written 0x and upper-case hexadecimal digits:
//
//   surface 0x08000001 stone DXT5 256x256   a named surface: its material
//                                           (lower case; for a surface made
//                                           from an image, its label's
//                                           category; "-" for none), pixel
//                                           format ("solid" for a colour) and size
//   shared 0x08000002 0x08000003            surfaces made from one image, which
//                                           use one SurfaceTexture
//   showcase 0x08000001                     the largest texture, used on the scanned landblock
//   landblock 0xA9B4                        the landblock worth scanning
//   suggestion 0x08000011 stone             a surface whose report suggests the
//                                           category: stone, dirt, cloth or generic
//   damaged 0x08000016 missing-palette      a surface that fails to decode, and
//                                           why (see damaged_surfaces.hpp)
//   skipped 0x01FFFF01 missing-object       a record a count of polygon references
//                                           over every landblock skips, and why
//                                           (see broken_geometry.hpp)
//   cells-only 0x0101                       a landblock with interior cells and
//                                           no landblock info record
//   count surfaces 51                       every Surface record of the portal archive
//   count landblocks 55                     every landblock with an info record or cells
//
// Surfaces come in the order they were written, landblocks in ascending order.
std::string manifest_text(const World& world) {
  std::string text;
  for (const auto& s : world.surfaces) {
    text += fmt::format("surface 0x{:08X} {} {} {}x{}\n", s.id, material_text(s), s.format, s.width, s.height);
  }
  for (const auto& group : world.shared) text += fmt::format("shared 0x{:08X}\n", fmt::join(group, " 0x"));
  text += fmt::format("showcase 0x{:08X}\n", world.showcase_surface);
  text += fmt::format("landblock 0x{:04X}\n", world.landblock);
  for (const auto& s : world.suggestions) text += fmt::format("suggestion 0x{:08X} {}\n", s.id, s.suggested);
  for (const auto& s : world.damaged) text += fmt::format("damaged 0x{:08X} {}\n", s.id, s.reason);
  for (const auto& r : world.skipped) text += fmt::format("skipped 0x{:08X} {}\n", r.id, r.reason);
  for (std::uint16_t landblock : world.cells_only) text += fmt::format("cells-only 0x{:04X}\n", landblock);
  text += fmt::format("count surfaces {}\n", world.surface_count);
  text += fmt::format("count landblocks {}\n", world.landblock_count);
  return text;
}

}  // namespace tarnvale_gen
