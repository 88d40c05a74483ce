#pragma once

#include <span>
#include <string>

#include "surface_totals.hpp"
#include "world_map.hpp"
#include "world_uses.hpp"

namespace tarnvale::workbench {

// The closing lines of `tarnvale uses` on standard error: landblocks
// scanned and the elapsed time, records skipped, distinct surfaces, total
// references and the top of the world map's scale.
std::string uses_summary(const WorldUses& world, std::span<const SurfaceTotal> totals, const LargestCount& largest,
                         double seconds);

// The same figures as the one line a survey with use counts adds to its own
// summary.
std::string survey_use_line(const WorldUses& world, std::span<const SurfaceTotal> totals);

}  // namespace tarnvale::workbench
