#pragma once

#include <cstdint>
#include <vector>

#include "landblocks.hpp"
#include "object_pool.hpp"

namespace tarnvale_gen {

// The landblock worth scanning for the showcase surface.
inline constexpr std::uint16_t kScannedLandblock = 0xA9B4;

struct ScannedShape {
  std::uint32_t objects;
  std::uint32_t cells;
};

// A busy town landblock: objects placed from the pool's first graphics
// objects (half of which draw the showcase surface) and its setups, one
// object of a kind the scan does not follow, two buildings, and interior
// cells that list the first surfaces and hold objects.
LandblockPlan plan_scanned_landblock(const ScannedShape& shape, const ObjectPool& pool,
                                     const std::vector<std::uint32_t>& surfaces);

}  // namespace tarnvale_gen
