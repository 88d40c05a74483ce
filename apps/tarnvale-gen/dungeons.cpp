/*
 * Turns a dungeon shape into landblock plans, one per dungeon, each holding a single interior
 * whose cell count is drawn on a log scale between the shape's bounds and whose cells come from
 * plan_interior.
 */
#include "dungeons.hpp"

#include "interiors.hpp"

namespace tarnvale_gen {

std::vector<LandblockPlan> plan_dungeons(const DungeonShape& shape, const ObjectPool& pool,
                                         const Popularity<std::uint32_t>& surfaces, Random random) {
  std::vector<LandblockPlan> plans;
  for (std::uint32_t k = 0; k < shape.count; ++k) {
    const std::uint32_t x = 1 + k / 32, y = 1 + k % 32;
    // x fills the high byte and y the low one: k = 33 gives x = 2, y = 2, so landblock 0x0202.
    plans.push_back({.landblock = static_cast<std::uint16_t>(x << 8 | y),
                     .has_info = k % 3 != 0,
                     .cells = plan_interior(random.log_between(shape.min_cells, shape.max_cells), surfaces,
                                            pool.props, random)});
  }
  return plans;
}

}  // namespace tarnvale_gen
