/*
 * Plans the catalog as plain values from fixed weighted tables and writes nothing itself. Each
 * entry draws a material, then a chance of being a solid colour, then for a textured plan its
 * format, largest side, shape, tint and clip-map choice, all from the one Random passed in by
 * value. Changing which draws happen, or their order, changes every later entry for the same seed.
 */
#include "surface_catalog.hpp"

#include <algorithm>
#include <span>
#include <utility>

namespace tarnvale_gen {
namespace {

using EdgeTable = std::span<const std::pair<double, std::uint32_t>>;

// These weights sum to 100, as do the material weights below.
constexpr std::pair<double, Format> kFormatMix[] = {
    {30, kDxt1},    {18, kDxt5},     {4, kDxt3}, {12, kP8},           {4, kIndex16},
    {9, kR8G8B8},   {8, kA8R8G8B8},  {3, kA8},   {7, kLscapeR8G8B8}, {5, kLscapeAlpha}};

constexpr std::pair<double, Material> kMaterialMix[] = {
    {20, Material::Stone}, {15, Material::Wood},   {8, Material::Metal},    {6, Material::Sand},
    {2, Material::Lava},   {4, Material::Water},   {12, Material::Foliage}, {10, Material::Dirt},
    {3, Material::Snow},   {20, Material::Generic}};

// Largest sides by kind of format: block-compressed textures run large,
// palettized and uncompressed ones stay small, terrain ones at terrain sizes.
constexpr std::pair<double, std::uint32_t> kBlockEdges[] = {{24, 64}, {36, 128}, {29, 256},
                                                            {10, 512}, {0.8, 1024}, {0.2, 2048}};
constexpr std::pair<double, std::uint32_t> kPaletteEdges[] = {{30, 64}, {40, 128}, {25, 256}, {5, 512}};
constexpr std::pair<double, std::uint32_t> kPlainEdges[] = {{35, 64}, {40, 128}, {25, 256}};
constexpr std::pair<double, std::uint32_t> kTerrainEdges[] = {{50, 128}, {50, 256}};

constexpr double kSolidShare = 0.03;
constexpr double kOblongShare = 0.2;

// DXT formats take the block sizes, P8 and Index16 the palette sizes, the two terrain formats the
// terrain sizes, and R8G8B8, A8R8G8B8 and A8 fall to the plain sizes.
EdgeTable edges_for(Format format) {
  switch (format.code) {
    case kDxt1.code:
    case kDxt3.code:
    case kDxt5.code: return kBlockEdges;
    case kP8.code:
    case kIndex16.code: return kPaletteEdges;
    case kLscapeR8G8B8.code:
    case kLscapeAlpha.code: return kTerrainEdges;
    default: return kPlainEdges;
  }
}

// Only these formats let a foliage surface take the clip-map layout below.
bool has_alpha(Format format) {
  return format.code == kDxt1.code || format.code == kDxt3.code || format.code == kDxt5.code ||
         format.code == kA8R8G8B8.code;
}

// One shared shade of up to ±14 plus up to ±6 for each channel, so every channel lies within ±20
// and the channels differ from each other by at most 12.
Tint random_tint(Random& random) {
  const auto jitter = [&](float range) { return (static_cast<float>(random.unit()) * 2 - 1) * range; };
  const float shade = jitter(14);
  return {shade + jitter(6), shade + jitter(6), shade + jitter(6)};
}

SurfacePlan textured(Material material, Random& random, std::uint32_t edge_shift) {
  const Format format = random.weighted(kFormatMix);
  // For example, a side of 256 with edge_shift 2 becomes 64, while 64 with edge_shift 4 would be 4
  // and is raised to 8.
  const std::uint32_t edge = std::max(random.weighted(edges_for(format)) >> edge_shift, 8u);
  SurfacePlan plan{material, format, edge, edge, random_tint(random)};
  // Halving comes after the floor of 8, so an 8-pixel square can become 8 x 4.
  if (random.chance(kOblongShare)) (random.chance(0.5) ? plan.width : plan.height) /= 2;
  // The coin is tossed only for foliage in an alpha format, so how many draws a plan uses depends
  // on both.
  plan.clip_map = material == Material::Foliage && has_alpha(format) && random.chance(0.5);
  return plan;
}

}  // namespace

std::vector<CatalogEntry> plan_surface_catalog(std::uint32_t count, std::uint32_t edge_shift, Random random) {
  std::vector<CatalogEntry> catalog;
  catalog.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Material material = random.weighted(kMaterialMix);
    // A solid entry still uses up its material draw; 0x1 is the solid flag, joined with the
    // material's own flags.
    if (random.chance(kSolidShare)) {
      catalog.push_back(SolidPlan{0x1 | material_flags(material), material_color(material, random_tint(random))});
    } else {
      catalog.push_back(textured(material, random, edge_shift));
    }
  }
  return catalog;
}

}  // namespace tarnvale_gen
