#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tarnvale/workbench/world/world_uses.hpp"

namespace tarnvale::workbench {

// How much the whole world uses one surface.
struct SurfaceTotal {
  std::uint32_t surface = 0;
  std::uint64_t refs = 0;        // summed over every landblock
  std::uint64_t landblocks = 0;  // landblocks with at least one reference
  std::uint16_t top_landblock = 0;  // the one with the most references; the lowest on a tie
  std::uint64_t top_refs = 0;
};

// One total per surface referenced anywhere, by refs descending, then by
// surface ascending. The landblocks must be in ascending order (as the
// world count gives them), which is what makes a tie go to the lowest.
std::vector<SurfaceTotal> surface_totals(std::span<const LandblockUses> landblocks);

}  // namespace tarnvale::workbench
