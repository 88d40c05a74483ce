/*
 * Writes the manifest's named surfaces in a fixed order: the caller's showcase plans, then eleven
 * material plans covering a spread of pixel formats at one edge size, then four solid colours,
 * returning them in write order. All of them take identifiers from the shared allocator, so this
 * order decides which surface gets which identifier.
 */
#include "named_surfaces.hpp"

namespace tarnvale_gen {
namespace {

std::vector<SurfacePlan> material_plans(std::uint32_t edge) {
  return {square(Material::Stone, kDxt1, edge),         square(Material::Wood, kR8G8B8, edge),
          square(Material::Metal, kA8R8G8B8, edge),     square(Material::Sand, kP8, edge),
          square(Material::Lava, kDxt5, edge),          square(Material::Water, kDxt3, edge),
          square(Material::Foliage, kIndex16, edge),    square(Material::Dirt, kLscapeR8G8B8, edge),
          square(Material::Snow, kLscapeAlpha, edge),   square(Material::Generic, kDxt5, edge),
          square(Material::Stone, kA8, edge)};
}

}  // namespace

std::vector<GeneratedSurface> add_named_surfaces(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids,
                                                 const std::vector<SurfacePlan>& showcase, std::uint32_t edge,
                                                 std::uint64_t seed) {
  std::vector<GeneratedSurface> named;
  std::uint64_t texture_seed = seed;
  // texture_seed grows by 10 before each use across both loops, so seed 1 gives textures the seeds
  // 11, 21, 31 and so on; adding a showcase plan shifts the seed of every material texture after
  // it.
  for (const SurfacePlan& plan : showcase) named.push_back(add_textured_surface(portal, ids, plan, texture_seed += 10));
  for (const SurfacePlan& plan : material_plans(edge)) {
    named.push_back(add_textured_surface(portal, ids, plan, texture_seed += 10));
  }
  // The solids come after every texture; their colours are fixed literals rather than values from
  // material_color.
  named.push_back(add_solid_surface(portal, ids, {0x1, 0xFF808080}, Material::Metal));
  named.push_back(add_solid_surface(portal, ids, {0x1, 0xFFFFFFFF}, Material::Snow));
  named.push_back(add_solid_surface(portal, ids, {0x40, 0xFFE04010}, Material::Lava));
  named.push_back(add_solid_surface(portal, ids, {0x10, 0xFFFF0000}, Material::Generic));
  return named;
}

}  // namespace tarnvale_gen
