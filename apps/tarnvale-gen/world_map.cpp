#include "world_map.hpp"

#include <map>

#include "terrain.hpp"

namespace tarnvale_gen {
namespace {

// The landblocks of the map run from 0 to 0xFE on both axes.
constexpr std::uint32_t kMapSide = 0xFF;

}  // namespace

void add_world_map(tarnvale::testing::ArchiveSink& cell, const std::vector<LandblockPlan>& plans,
                   const OutdoorShape& settled, bool terrain_everywhere) {
  std::map<std::uint16_t, const LandblockPlan*> landblocks;
  const auto terrain_over = [&](std::uint32_t first_x, std::uint32_t first_y, std::uint32_t width,
                                 std::uint32_t height) {
    for (std::uint32_t x = first_x; x < first_x + width; ++x) {
      for (std::uint32_t y = first_y; y < first_y + height; ++y) {
        landblocks.try_emplace(static_cast<std::uint16_t>(x << 8 | y));
      }
    }
  };
  if (terrain_everywhere) {
    terrain_over(0, 0, kMapSide, kMapSide);
  } else {
    terrain_over(settled.first_x, settled.first_y, settled.width, settled.height);
  }
  for (const LandblockPlan& plan : plans) landblocks[plan.landblock] = &plan;

  // Within a landblock the cells (0x0100...) and its info (0xFFFE) come
  // before its terrain (0xFFFF).
  for (const auto& [landblock, plan] : landblocks) {
    if (plan != nullptr) add_landblock(cell, *plan);
    add_terrain(cell, landblock);
  }
}

}  // namespace tarnvale_gen
