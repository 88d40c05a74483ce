#pragma once

#include <span>
#include <string>

#include "tarnvale/workbench/world/surface_totals.hpp"
#include "world/world_map.hpp"
#include "tarnvale/workbench/world/world_uses.hpp"

namespace tarnvale::workbench {

// The closing lines of `tarnvale uses` on standard error: landblocks
// scanned and the elapsed time, records skipped, distinct surfaces, total
// references and the top of the world map's scale.
std::string uses_summary(const WorldUses& world, std::span<const SurfaceTotal> totals, const LargestCount& largest,
                         double seconds);

// The same figures as the one line a survey with use counts adds to its own
// summary.
std::string survey_use_line(const WorldUses& world, std::span<const SurfaceTotal> totals);

// A warning line when more than a tenth of the portal records the cell
// archive references are not in the portal archive, which is what a cell
// archive of another client version looks like; otherwise empty. The
// counts are still written: they are right for what the archives hold.
std::string version_mismatch_warning(const WorldUses& world);

}  // namespace tarnvale::workbench
