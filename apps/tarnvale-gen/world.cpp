/*
 * Builds a whole world into a portal archive and a cell archive. generate_world writes every
 * surface first, then place_surfaces builds the object pool, plans the outdoor, scanned and
 * dungeon landblocks, may plant broken geometry, and writes the world map. Each part forks its own
 * stream from one seeded Random, while a single IdAllocator runs through every step, so
 * identifiers follow the order of writes.
 */
#include "world.hpp"

#include <algorithm>
#include <optional>
#include <variant>

#include "named_surfaces.hpp"
#include "object_pool.hpp"
#include "popularity.hpp"
#include "surface_catalog.hpp"
#include "world_map.hpp"

namespace tarnvale_gen {
namespace {

// Independent streams of chance, one per part of the world.
enum Stream : std::uint64_t { kCatalog = 1, kSurfacePopularity, kPool, kOutdoors, kDungeons, kDamage };

// For seed 7 the texture seed starts at 7500 and the first textured surface gets 7510; solid
// entries do not advance it.
std::vector<std::uint32_t> add_catalog(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids,
                                       const ScaleConfig& config, std::uint64_t texture_seed, const Random& random) {
  std::vector<std::uint32_t> written;
  for (const CatalogEntry& entry :
       plan_surface_catalog(config.catalog_surfaces, config.catalog_edge_shift, random.fork(kCatalog))) {
    if (const auto* plan = std::get_if<SurfacePlan>(&entry)) {
      // The seed advances before each textured surface, so no two textured surfaces share one.
      written.push_back(add_textured_surface(portal, ids, *plan, texture_seed += 10).id);
    } else {
      written.push_back(add_solid_surface(portal, ids, std::get<SolidPlan>(entry)).id);
    }
  }
  return written;
}

// Every landblock the world plans: the settled region with the scanned
// landblock in place of whatever was planned there, then the dungeons.
std::vector<LandblockPlan> plan_landblocks(const ScaleConfig& config, const ObjectPool& pool,
                                           const Popularity<std::uint32_t>& surfaces,
                                           const std::vector<std::uint32_t>& surface_ids, const Random& random) {
  std::vector<LandblockPlan> plans = plan_outdoors(config.outdoors, pool, surfaces, random.fork(kOutdoors));
  // Dropping any planned copy first keeps the scanned landblock in the list exactly once, after
  // the outdoor ones and before the dungeons.
  std::erase_if(plans, [](const LandblockPlan& p) { return p.landblock == kScannedLandblock; });
  plans.push_back(plan_scanned_landblock(config.scanned, pool, surface_ids));
  for (auto& dungeon : plan_dungeons(config.dungeons, pool, surfaces, random.fork(kDungeons))) {
    plans.push_back(std::move(dungeon));
  }
  return plans;
}

// Writes every surface, recording the ones the manifest names; returns the
// identifiers of all of them in the order written.
std::vector<std::uint32_t> add_surfaces(World& world, IdAllocator& ids, const ScaleConfig& config,
                                        std::uint64_t seed, const Random& random) {
  // Named surfaces draw from seed * 1000 and the catalog from seed * 1000 + 500.
  world.surfaces = add_named_surfaces(world.portal, ids, config.showcase, config.named_edge, seed * 1000);
  // front() needs at least one named surface; the first one written becomes the showcase.
  world.showcase_surface = world.surfaces.front().id;
  world.suggestions = add_suggestion_surfaces(world.portal, ids);
  world.damaged = add_damaged_surfaces(world.portal, ids);
  std::vector<std::uint32_t> written;
  for (const auto& s : world.surfaces) written.push_back(s.id);
  for (const auto& s : world.suggestions) written.push_back(s.id);
  for (const auto& s : world.damaged) written.push_back(s.id);
  for (std::uint32_t id : add_catalog(world.portal, ids, config, seed * 1000 + 500, random)) written.push_back(id);
  // The count spans all four groups, named, suggestion, damaged and catalog, in the order they
  // were written.
  world.surface_count = static_cast<std::uint32_t>(written.size());
  return written;
}

// A landblock with cells but no info goes into cells_only; one with either is counted. A plan with
// neither adds nothing to the count.
void record_landblocks(World& world, const std::vector<LandblockPlan>& plans) {
  for (const LandblockPlan& plan : plans) {
    if (!plan.has_info && !plan.cells.empty()) world.cells_only.push_back(plan.landblock);
    if (plan.has_info || !plan.cells.empty()) ++world.landblock_count;
  }
  std::ranges::sort(world.cells_only);
}

}  // namespace

// Surfaces must exist before placement, since the object pool and landblock plans draw on their
// identifiers.
World generate_world(Scale scale, std::uint64_t seed, tarnvale::testing::ArchiveSink& portal,
                     tarnvale::testing::ArchiveSink& cell) {
  const ScaleConfig config = config_of(scale);
  World world{portal, cell};
  const Random random(seed);
  IdAllocator ids;
  const std::vector<std::uint32_t> surface_ids = add_surfaces(world, ids, config, seed, random);
  place_surfaces(world, ids, config, surface_ids, random, Damage::Planted);
  return world;
}

tarnvale::testing::ArchiveOptions portal_options(const ScaleConfig& config, std::uint64_t seed) {
  return {config.portal_block_size, 61, true, seed};
}

// The cell archive differs from the portal one only in its block size and a seed one higher.
tarnvale::testing::ArchiveOptions cell_options(const ScaleConfig& config, std::uint64_t seed) {
  return {config.cell_block_size, 61, true, seed + 1};
}

// Separate from generate_world so a caller can place over surfaces it already has and choose
// whether damage is planted.
void place_surfaces(World& world, IdAllocator& ids, const ScaleConfig& config,
                    const std::vector<std::uint32_t>& surface_ids, const Random& random, Damage damage) {
  world.landblock = kScannedLandblock;
  Random popularity = random.fork(kSurfacePopularity);
  // Popularity is built over surface_ids in their written order, so reordering the surfaces
  // changes which ones are drawn most.
  const Popularity<std::uint32_t> surfaces(surface_ids, popularity);
  const ObjectPool pool =
      add_object_pool(world.portal, ids, config.pool, surfaces, world.showcase_surface, random.fork(kPool));
  std::optional<BrokenObjects> broken;
  // The whole part of the broken setup may draw any surface.
  if (damage == Damage::Planted) broken = add_broken_objects(world.portal, ids, surface_ids[1]);

  std::vector<LandblockPlan> plans = plan_landblocks(config, pool, surfaces, surface_ids, random);
  // Planting happens before counting and map writing, so the damaged plans are the ones recorded
  // and written to the cell archive.
  if (broken) world.skipped = plant_broken_geometry(plans, *broken, kScannedLandblock, random.fork(kDamage));
  record_landblocks(world, plans);
  add_world_map(world.cell, plans, config.outdoors, config.terrain_everywhere);
}

}  // namespace tarnvale_gen
