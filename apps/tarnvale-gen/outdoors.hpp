#pragma once

#include <cstdint>
#include <vector>

#include "landblocks.hpp"
#include "object_pool.hpp"
#include "popularity.hpp"
#include "random.hpp"

namespace tarnvale_gen {

// The settled part of the map: a rectangle of landblocks (x, y), identifier
// x << 8 | y.
struct OutdoorShape {
  std::uint32_t first_x, first_y;
  std::uint32_t width, height;
  double info_share;          // landblocks with anything standing on them
  std::uint32_t towns;        // each covers 3 x 3 landblocks
  std::uint32_t max_objects;  // objects placed on a landblock: 3 up to this many
  std::uint32_t max_town_buildings;
  std::uint32_t max_rooms;    // cells of a building's interior: 2 up to this many
};

// Plans the landblocks of the settled region that have something on them:
// objects of the pool, a few dozen at most, trees and rocks more often than
// not; buildings in towns and now and then in the country, most with an
// interior of a few cells.
std::vector<LandblockPlan> plan_outdoors(const OutdoorShape& shape, const ObjectPool& pool,
                                         const Popularity<std::uint32_t>& surfaces, Random random);

}  // namespace tarnvale_gen
