#pragma once

#include <cstdint>
#include <vector>

#include "archive_sink.hpp"
#include "landblocks.hpp"
#include "outdoors.hpp"

namespace tarnvale_gen {

// Writes the cell archive: the planned landblocks and the terrain under
// them, and under the rest of the settled region (or of the whole map when
// asked), landblock by landblock in identifier order.
void add_world_map(tarnvale::testing::ArchiveSink& cell, const std::vector<LandblockPlan>& plans,
                   const OutdoorShape& settled, bool terrain_everywhere);

}  // namespace tarnvale_gen
