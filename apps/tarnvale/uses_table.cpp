#include "uses_table.hpp"

#include <iterator>

#include <fmt/format.h>

namespace tarnvale::workbench {

// Every field is a hexadecimal identifier or a number, so no field ever
// needs CSV quoting.

std::string by_landblock_csv(std::span<const LandblockUses> landblocks) {
  std::string text = "landblock,surface,refs\n";
  auto out = std::back_inserter(text);
  for (const LandblockUses& landblock : landblocks) {
    for (const auto& [surface, refs] : landblock.refs) {
      fmt::format_to(out, "0x{:04X},0x{:08X},{}\n", landblock.landblock, surface, refs);
    }
  }
  return text;
}

std::string by_surface_csv(std::span<const SurfaceTotal> totals) {
  std::string text = "surface,refs,landblocks,top_landblock,top_refs\n";
  auto out = std::back_inserter(text);
  for (const SurfaceTotal& t : totals) {
    fmt::format_to(out, "0x{:08X},{},{},0x{:04X},{}\n", t.surface, t.refs, t.landblocks, t.top_landblock, t.top_refs);
  }
  return text;
}

}  // namespace tarnvale::workbench
