#pragma once

#include <cstdint>
#include <vector>

#include "archive_sink.hpp"
#include "popularity.hpp"
#include "portal_ids.hpp"
#include "random.hpp"

namespace tarnvale_gen {

struct PoolShape {
  std::uint32_t gfx_objs;
  std::uint32_t prop_setups;      // small setup models: signs, carts, statues
  std::uint32_t building_setups;  // setup models with many parts
};

// The graphics objects and setup models the landblocks place, shared by the
// whole world: a few of them stand almost everywhere, most only here and there.
struct ObjectPool {
  std::vector<std::uint32_t> gfx_objs;  // in the order written; the first 16 use the showcase surface
  std::vector<std::uint32_t> setups;    // every setup model, props first
  Popularity<std::uint32_t> props;      // graphics objects and prop setups, outdoors and in cells
  Popularity<std::uint32_t> buildings;  // building setups
};

// Writes the pool. Graphics objects use one to four surfaces, picked by
// popularity; setup models are made of graphics objects of the pool.
ObjectPool add_object_pool(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids, const PoolShape& shape,
                           const Popularity<std::uint32_t>& surfaces, std::uint32_t showcase_surface, Random random);

}  // namespace tarnvale_gen
