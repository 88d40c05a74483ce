#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "random.hpp"
#include "surfaces.hpp"

namespace tarnvale_gen {

using CatalogEntry = std::variant<SurfacePlan, SolidPlan>;

// The bulk of a portal archive's surfaces, drawn the way a client's are
// mixed: mostly block-compressed textures of 64 to 512 pixels a side, a few
// of 1024 and 2048, palettized and uncompressed ones kept small, terrain
// formats at terrain sizes, a share of them twice as wide as high (or the
// other way round), every material tinted a little differently, and a few
// percent plain solid colours. Sides are divided by 2^edge_shift (never below
// 8 pixels) for small archives.
std::vector<CatalogEntry> plan_surface_catalog(std::uint32_t count, std::uint32_t edge_shift, Random random);

}  // namespace tarnvale_gen
