#include "world.hpp"

#include <fmt/format.h>

#include "geometry.hpp"
#include "landblocks.hpp"

namespace tarnvale_gen {
namespace {

struct ScaleConfig {
  std::uint32_t texture_edge;          // the named surfaces' largest level
  std::vector<SurfacePlan> showcase;   // big textures; the first is the showcase surface
  std::uint32_t filler_surfaces;       // solid surfaces beyond the named ones
  std::uint32_t filler_gfx_objs;
  std::uint32_t filler_setups;
  std::uint32_t filler_landblocks;     // landblocks besides the scanned one
  std::uint32_t cells_per_landblock;
  std::uint32_t scanned_cells;
  std::uint32_t scanned_objects;
  std::uint32_t block_size;
  std::size_t entries_per_node;
};

ScaleConfig config_of(Scale scale) {
  if (scale == Scale::Small) {
    return {64, {{Material::Stone, kDxt5, 256}}, 40, 12, 4, 2, 6, 12, 8, 1024, 61};
  }
  return {256,
          {{Material::Stone, kDxt5, 4096},
           {Material::Wood, kR8G8B8, 2048},
           {Material::Foliage, kDxt1, 2048},
           {Material::Sand, kP8, 2048},
           {Material::Water, kDxt3, 2048}},
          20000, 60000, 10000, 2900, 100, 300, 200, 1024, 61};
}

// The named surfaces: every material, each in a different pixel format, so
// that every format and every category the classifier produces occurs.
std::vector<SurfacePlan> named_plans(std::uint32_t edge) {
  return {{Material::Stone, kDxt1, edge},     {Material::Wood, kR8G8B8, edge},
          {Material::Metal, kA8R8G8B8, edge}, {Material::Sand, kP8, edge},
          {Material::Lava, kDxt5, edge},      {Material::Water, kDxt3, edge},
          {Material::Foliage, kIndex16, edge}, {Material::Dirt, kLscapeR8G8B8, edge},
          {Material::Snow, kLscapeAlpha, edge}, {Material::Generic, kDxt5, edge},
          {Material::Stone, kA8, edge}};
}

std::uint32_t filler_color(std::uint32_t i) {
  return 0xFF000000u | ((i * 2654435761u) & 0x00FFFFFFu);
}

}  // namespace

World generate_world(Scale scale, std::uint64_t seed) {
  const ScaleConfig config = config_of(scale);
  World world{tarnvale::testing::ArchiveBuilder({config.block_size, config.entries_per_node, true, seed}),
              tarnvale::testing::ArchiveBuilder({config.block_size, config.entries_per_node, true, seed + 1}),
              {}, 0, 0xA9B4};
  IdAllocator ids;

  std::uint64_t texture_seed = seed * 1000;
  for (const SurfacePlan& plan : config.showcase) {
    world.surfaces.push_back(add_textured_surface(world.portal, ids, plan, texture_seed += 10));
  }
  world.showcase_surface = world.surfaces.front().id;
  for (const SurfacePlan& plan : named_plans(config.texture_edge)) {
    world.surfaces.push_back(add_textured_surface(world.portal, ids, plan, texture_seed += 10));
  }
  world.surfaces.push_back(add_solid_surface(world.portal, ids, 0x1, 0xFF808080, Material::Metal));
  world.surfaces.push_back(add_solid_surface(world.portal, ids, 0x1, 0xFFFFFFFF, Material::Snow));
  world.surfaces.push_back(add_solid_surface(world.portal, ids, 0x40, 0xFFE04010, Material::Lava));
  world.surfaces.push_back(add_solid_surface(world.portal, ids, 0x10, 0xFFFF0000, Material::Generic));
  std::vector<std::uint32_t> surface_ids;
  for (const auto& s : world.surfaces) surface_ids.push_back(s.id);
  for (std::uint32_t i = 0; i < config.filler_surfaces; ++i) {
    surface_ids.push_back(add_solid_surface(world.portal, ids, 0x1, filler_color(i)).id);
  }

  // Graphics objects use three surfaces each; the first ones all use the
  // showcase surface, so the scanned landblock finds it.
  std::vector<std::uint32_t> gfx_objs;
  for (std::uint32_t i = 0; i < config.filler_gfx_objs; ++i) {
    const std::uint32_t other = surface_ids[(i * 7 + 1) % surface_ids.size()];
    const std::uint32_t third = surface_ids[(i * 13 + 5) % surface_ids.size()];
    const std::uint32_t first = i < 16 ? world.showcase_surface : surface_ids[i % surface_ids.size()];
    gfx_objs.push_back(add_gfx_obj(world.portal, ids, {first, other, third}, 4 + i % 9));
  }
  std::vector<std::uint32_t> setups;
  for (std::uint32_t i = 0; i < config.filler_setups; ++i) {
    setups.push_back(add_setup(world.portal, ids, {gfx_objs[(2 * i) % gfx_objs.size()],
                                                   gfx_objs[(2 * i + 1) % gfx_objs.size()],
                                                   gfx_objs[(2 * i) % gfx_objs.size()]}));
  }

  LandblockPlan scanned{.landblock = world.landblock, .cells = config.scanned_cells};
  for (std::uint32_t i = 0; i < config.scanned_objects; ++i) {
    scanned.objects.push_back(i % 3 == 2 ? setups[i % setups.size()] : gfx_objs[i % 32]);
  }
  scanned.objects.push_back(0x03000001);  // a kind of object the scan does not follow
  scanned.buildings = {setups[0], setups[1 % setups.size()]};
  scanned.cell_surfaces = {surface_ids.begin(), surface_ids.begin() + 12};
  scanned.cell_objects = {gfx_objs[0], setups[0]};
  add_landblock(world.cell, scanned);

  for (std::uint32_t i = 0; i < config.filler_landblocks; ++i) {
    const auto landblock = static_cast<std::uint16_t>(0x0100 + i);  // never the scanned one
    add_landblock(world.cell, {.landblock = landblock,
                               .objects = {gfx_objs[i % gfx_objs.size()], setups[i % setups.size()]},
                               .buildings = {},
                               .cells = config.cells_per_landblock,
                               .cell_surfaces = {surface_ids[i % surface_ids.size()]},
                               .cell_objects = {}});
  }
  return world;
}

std::string manifest_text(const World& world) {
  std::string text;
  for (const auto& s : world.surfaces) {
    text += fmt::format("surface 0x{:08X} {} {} {}x{}\n", s.id, s.material ? material_name(*s.material) : "-",
                        s.format, s.width, s.height);
  }
  text += fmt::format("showcase 0x{:08X}\n", world.showcase_surface);
  text += fmt::format("landblock 0x{:04X}\n", world.landblock);
  return text;
}

}  // namespace tarnvale_gen
