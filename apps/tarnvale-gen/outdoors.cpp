/*
 * Lays out the settled rectangle of landblocks. Town centres are drawn first; then each landblock,
 * column by column, gets a plan by chance, with props and perhaps buildings. A building may append
 * its interior cells to the plan, and its entrance records where those rooms start, so buildings
 * and their cells must be added together and in order. All chance comes from one generator passed
 * by value, so the order of draws fixes the output for a seed.
 */
#include "outdoors.hpp"

#include <algorithm>

#include "interiors.hpp"

namespace tarnvale_gen {
namespace {

// The chance that a building gets rooms, and the chance that a landblock outside every town gets
// one building.
constexpr double kInteriorShare = 0.7;
constexpr double kCountryBuildingShare = 0.08;

struct Point {
  std::uint32_t x, y;
};

// True when (x, y) lies within one landblock of a town centre on both axes, giving the 3 x 3 town
// area. Max minus min avoids unsigned wraparound. Example: a town at (5, 5) covers x and y 4 to 6.
bool in_town(const std::vector<Point>& towns, std::uint32_t x, std::uint32_t y) {
  return std::any_of(towns.begin(), towns.end(), [&](Point t) {
    return std::max(x, t.x) - std::min(x, t.x) <= 1 && std::max(y, t.y) - std::min(y, t.y) <= 1;
  });
}

// Adds the building and, usually, its rooms after the cells already planned.
void add_building(LandblockPlan& plan, const OutdoorShape& shape, const ObjectPool& pool,
                  const Popularity<std::uint32_t>& surfaces, Random& random) {
  BuildingPlan building{pool.buildings.pick(random)};
  if (random.chance(kInteriorShare)) {
    // The entrance is the number of the first new room, after the cells already planned. Example:
    // 3 earlier cells gives kFirstInteriorCell + 3.
    building.entrance = static_cast<std::uint16_t>(kFirstInteriorCell + plan.cells.size());
    auto rooms = plan_interior(random.between(2, shape.max_rooms), surfaces, pool.props, random);
    plan.cells.insert(plan.cells.end(), rooms.begin(), rooms.end());
  }
  plan.buildings.push_back(building);
}

}  // namespace

std::vector<LandblockPlan> plan_outdoors(const OutdoorShape& shape, const ObjectPool& pool,
                                         const Popularity<std::uint32_t>& surfaces, Random random) {
  std::vector<Point> towns;
  for (std::uint32_t i = 0; i < shape.towns; ++i) {
    towns.push_back({shape.first_x + random.below(shape.width), shape.first_y + random.below(shape.height)});
  }

  std::vector<LandblockPlan> plans;
  for (std::uint32_t x = shape.first_x; x < shape.first_x + shape.width; ++x) {
    for (std::uint32_t y = shape.first_y; y < shape.first_y + shape.height; ++y) {
      if (!random.chance(shape.info_share)) continue;
      // x goes in the high byte and y in the low byte. Example: x 0xA6 and y 0xB0 give 0xA6B0.
      LandblockPlan plan{.landblock = static_cast<std::uint16_t>(x << 8 | y)};
      // log_between makes small counts common; the count is drawn once, before the loop starts.
      for (std::uint32_t n = random.log_between(3, shape.max_objects); n > 0; --n) {
        plan.objects.push_back(pool.props.pick(random));
      }
      std::uint32_t buildings = 0;
      if (in_town(towns, x, y)) {
        // Only landblocks outside every town draw the country chance, so town landblocks use one
        // draw fewer.
        buildings = random.between(1, shape.max_town_buildings);
      } else if (random.chance(kCountryBuildingShare)) {
        buildings = 1;
      }
      for (; buildings > 0; --buildings) add_building(plan, shape, pool, surfaces, random);
      plans.push_back(std::move(plan));
    }
  }
  return plans;
}

}  // namespace tarnvale_gen
