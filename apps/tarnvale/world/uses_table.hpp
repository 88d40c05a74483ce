#pragma once

#include <span>
#include <string>

#include "tarnvale/workbench/world/surface_totals.hpp"
#include "tarnvale/workbench/world/world_uses.hpp"

namespace tarnvale::workbench {

// by_landblock.csv: "landblock,surface,refs", one line per pair with
// references, by landblock then surface; a landblock as 0x and four
// upper-case digits, a surface as 0x and eight. A world has hundreds of
// thousands of pairs, so `jobs` workers write the lines of their share of
// the landblocks, which are then joined in order.
std::string by_landblock_csv(std::span<const LandblockUses> landblocks, unsigned jobs = 1);

// by_surface.csv: "surface,refs,landblocks,top_landblock,top_refs", one
// line per total, in the order given.
std::string by_surface_csv(std::span<const SurfaceTotal> totals);

}  // namespace tarnvale::workbench
