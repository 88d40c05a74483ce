/*
 * Builds the plan of the scanned landblock from the pool without any chance. Its objects alternate
 * between the first graphics objects and the setups, followed by one identifier of another type. A
 * run of interior cells uses the first surfaces in turn, and two buildings have the first two
 * cells as entrances. The pool's gfx_objs and setups, and surfaces, must not be empty.
 */
#include "scanned_landblock.hpp"

#include <algorithm>

namespace tarnvale_gen {
namespace {

constexpr std::uint32_t kUnfollowedObject = 0x03000001;  // neither a graphics object nor a setup model
constexpr std::size_t kShowcaseNeighbourhood = 32;       // the first graphics objects of the pool
constexpr std::size_t kCellSurfaces = 12;

template <class T>
T nth(const std::vector<T>& items, std::size_t i) {
  // Wraps around the list, so a short list is reused in a cycle. Example: 5 items and i 7 give
  // item 2.
  return items[i % items.size()];
}

}  // namespace

LandblockPlan plan_scanned_landblock(const ScannedShape& shape, const ObjectPool& pool,
                                     const std::vector<std::uint32_t>& surfaces) {
  const std::vector<std::uint32_t> nearby(
      pool.gfx_objs.begin(), pool.gfx_objs.begin() + std::min(kShowcaseNeighbourhood, pool.gfx_objs.size()));
  const std::vector<std::uint32_t> cell_surfaces(surfaces.begin(),
                                                 surfaces.begin() + std::min(kCellSurfaces, surfaces.size()));
  const std::vector<std::uint32_t> cell_objects{pool.gfx_objs[0], pool.setups[0]};

  LandblockPlan plan{.landblock = kScannedLandblock};
  for (std::uint32_t i = 0; i < shape.objects; ++i) {
    // Every third object (i = 2, 5, ...) is a setup model; the rest are graphics objects from the
    // first 32.
    plan.objects.push_back(i % 3 == 2 ? nth(pool.setups, i) : nth(nearby, i));
  }
  plan.objects.push_back(kUnfollowedObject);
  for (std::uint32_t c = 0; c < shape.cells; ++c) {
    CellPlan cell;
    // Each cell takes three consecutive surfaces. Example: cell 1 uses surfaces 3, 4 and 5 of the
    // first twelve.
    for (std::size_t k = 0; k < 3; ++k) cell.surfaces.push_back(nth(cell_surfaces, c * 3 + k));
    // Cells alternate between the first graphics object and the first setup.
    cell.static_objects = {nth(cell_objects, c)};
    plan.cells.push_back(std::move(cell));
  }
  plan.buildings = {{pool.setups[0], kFirstInteriorCell},
                    {nth(pool.setups, 1), static_cast<std::uint16_t>(kFirstInteriorCell + 1)}};
  return plan;
}

}  // namespace tarnvale_gen
