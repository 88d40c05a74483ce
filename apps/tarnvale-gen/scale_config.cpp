#include "scale_config.hpp"

namespace tarnvale_gen {

// Small: quick to write and to read through, a few tens of landblocks around
// the scanned one and three dungeons. Large: thousands of surfaces and
// landblocks, a thousand dungeons, a terrain record for the whole map.
ScaleConfig config_of(Scale scale) {
  if (scale == Scale::Small) {
    return {.showcase = {square(Material::Stone, kDxt5, 256)},
            .named_edge = 64,
            .catalog_surfaces = 24,
            .catalog_edge_shift = 2,
            .pool = {.gfx_objs = 24, .prop_setups = 5, .building_setups = 3},
            .outdoors = {.first_x = 0xA6, .first_y = 0xB0, .width = 8, .height = 8, .info_share = 0.75, .towns = 1,
                         .max_objects = 12, .max_town_buildings = 3, .max_rooms = 4},
            .dungeons = {.count = 3, .min_cells = 12, .max_cells = 40},
            .scanned = {.objects = 8, .cells = 12},
            .terrain_everywhere = false,
            .portal_block_size = 1024,
            .cell_block_size = 256};
  }
  return {.showcase = {square(Material::Stone, kDxt5, 4096), square(Material::Wood, kR8G8B8, 2048),
                       square(Material::Foliage, kDxt1, 2048), square(Material::Sand, kP8, 2048),
                       square(Material::Water, kDxt3, 2048)},
          .named_edge = 256,
          .catalog_surfaces = 4950,
          .catalog_edge_shift = 0,
          .pool = {.gfx_objs = 40000, .prop_setups = 8000, .building_setups = 2000},
          .outdoors = {.first_x = 0x89, .first_y = 0x94, .width = 64, .height = 64, .info_share = 0.88, .towns = 40,
                       .max_objects = 40, .max_town_buildings = 6, .max_rooms = 8},
          .dungeons = {.count = 1000, .min_cells = 12, .max_cells = 400},
          .scanned = {.objects = 200, .cells = 300},
          .terrain_everywhere = true,
          .portal_block_size = 1024,
          .cell_block_size = 256};
}

}  // namespace tarnvale_gen
