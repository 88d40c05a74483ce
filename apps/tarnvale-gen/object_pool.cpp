/*
 * Writes the world's shared pool of graphics objects and setup models into the portal sink and
 * ranks them for later placement. Graphics objects are written first. Setup models are then
 * assembled from random picks among those graphics objects, so the two loops must run in this
 * order. Prop setups are ranked together with the graphics objects, and building setups get a
 * ranking of their own.
 */
#include "object_pool.hpp"

#include "geometry.hpp"

namespace tarnvale_gen {
namespace {

// Graphics objects that draw the showcase surface, so a landblock placing
// them has a use of it to count.
constexpr std::uint32_t kShowcaseObjects = 16;

// Draws count graphics objects uniformly, with repeats allowed, so a setup may hold the same part
// twice. gfx_objs must not be empty, because below needs a positive bound.
std::vector<std::uint32_t> parts_of(const std::vector<std::uint32_t>& gfx_objs, std::uint32_t count, Random& random) {
  std::vector<std::uint32_t> parts;
  const auto available = static_cast<std::uint32_t>(gfx_objs.size());
  for (std::uint32_t i = 0; i < count; ++i) parts.push_back(gfx_objs[random.below(available)]);
  return parts;
}

}  // namespace

ObjectPool add_object_pool(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids, const PoolShape& shape,
                           const Popularity<std::uint32_t>& surfaces, std::uint32_t showcase_surface, Random random) {
  std::vector<std::uint32_t> gfx_objs;
  for (std::uint32_t i = 0; i < shape.gfx_objs; ++i) {
    // The first 16 objects are put on the showcase surface so that it always counts as used. The
    // rest pick a surface by popularity, then add up to three more, which may repeat.
    std::vector<std::uint32_t> used{i < kShowcaseObjects ? showcase_surface : surfaces.pick(random)};
    for (std::uint32_t more = random.below(4); more > 0; --more) used.push_back(surfaces.pick(random));
    gfx_objs.push_back(add_gfx_obj(portal, ids, used, random.between(4, 12)));
  }

  // props starts as a copy of every graphics object, so prop setups are ranked alongside them.
  std::vector<std::uint32_t> setups, props = gfx_objs, buildings;
  for (std::uint32_t i = 0; i < shape.prop_setups; ++i) {
    setups.push_back(add_setup(portal, ids, parts_of(gfx_objs, random.between(1, 4), random)));
    props.push_back(setups.back());
  }
  for (std::uint32_t i = 0; i < shape.building_setups; ++i) {
    setups.push_back(add_setup(portal, ids, parts_of(gfx_objs, random.between(3, 10), random)));
    buildings.push_back(setups.back());
  }
  // The two Popularity constructors each shuffle with random, so their order of construction
  // decides which items end up popular.
  return {std::move(gfx_objs), std::move(setups), Popularity(std::move(props), random),
          Popularity(std::move(buildings), random)};
}

}  // namespace tarnvale_gen
