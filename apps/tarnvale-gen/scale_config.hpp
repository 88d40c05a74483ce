#pragma once

#include <cstdint>
#include <vector>

#include "dungeons.hpp"
#include "object_pool.hpp"
#include "outdoors.hpp"
#include "scanned_landblock.hpp"
#include "surfaces.hpp"

namespace tarnvale_gen {

enum class Scale { Small, Large };

// How much of everything a scale writes.
struct ScaleConfig {
  std::vector<SurfacePlan> showcase;  // big textures; the first is the showcase surface
  std::uint32_t named_edge;           // the named surfaces' largest level
  std::uint32_t catalog_surfaces;     // the bulk of the surfaces
  std::uint32_t catalog_edge_shift;
  PoolShape pool;
  OutdoorShape outdoors;
  DungeonShape dungeons;
  ScannedShape scanned;
  bool terrain_everywhere;  // a terrain record for every landblock of the 255 x 255 map
  std::uint32_t portal_block_size;
  std::uint32_t cell_block_size;
};

ScaleConfig config_of(Scale scale);

}  // namespace tarnvale_gen
