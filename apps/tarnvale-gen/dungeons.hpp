#pragma once

#include <cstdint>
#include <vector>

#include "landblocks.hpp"
#include "object_pool.hpp"
#include "popularity.hpp"
#include "random.hpp"

namespace tarnvale_gen {

struct DungeonShape {
  std::uint32_t count;
  std::uint32_t min_cells, max_cells;  // spread on a log scale: most are small, a few huge
};

// Plans the dungeons: one to a landblock, packed into a corner of the map
// away from the settled region (x = 1 + k / 32, y = 1 + k % 32), each a
// single interior of dozens to hundreds of cells. Every third dungeon, the
// first among them, has no landblock info record at all, only its cells; the
// others have one with nothing in it but the cell count.
std::vector<LandblockPlan> plan_dungeons(const DungeonShape& shape, const ObjectPool& pool,
                                         const Popularity<std::uint32_t>& surfaces, Random random);

}  // namespace tarnvale_gen
