/*
 * Adds per-landblock reference counts into one total per surface: its references, how many
 * landblocks list it, and the landblock holding the most references to it. The totals are sorted
 * by reference count, highest first, with ties in ascending surface identifier.
 */
#include "tarnvale/workbench/world/surface_totals.hpp"

#include <algorithm>
#include <unordered_map>

namespace tarnvale::workbench {

std::vector<SurfaceTotal> surface_totals(std::span<const LandblockUses> landblocks) {
  std::unordered_map<std::uint32_t, SurfaceTotal> by_surface;
  for (const LandblockUses& landblock : landblocks) {
    for (const auto& [surface, refs] : landblock.refs) {
      // The first sight of a surface creates its total; each landblock that lists the surface adds
      // one to landblocks.
      SurfaceTotal& total = by_surface[surface];
      total.surface = surface;
      total.refs += refs;
      total.landblocks += 1;
      // Strictly more: a later (higher) landblock with as many does not win.
      if (refs > total.top_refs) {
        total.top_landblock = landblock.landblock;
        total.top_refs = refs;
      }
    }
  }
  std::vector<SurfaceTotal> totals;
  totals.reserve(by_surface.size());
  for (const auto& [surface, total] : by_surface) totals.push_back(total);
  // The map's order is arbitrary; sorting makes the output repeatable, e.g. 5 references before 3,
  // and equal counts by lower identifier.
  std::ranges::sort(totals, [](const SurfaceTotal& a, const SurfaceTotal& b) {
    return a.refs != b.refs ? a.refs > b.refs : a.surface < b.surface;
  });
  return totals;
}

}  // namespace tarnvale::workbench
