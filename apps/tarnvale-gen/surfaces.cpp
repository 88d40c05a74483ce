#include "surfaces.hpp"

#include <algorithm>

#include "texture_records.hpp"

namespace tarnvale_gen {
namespace {

using tarnvale::testing::PaletteRecord;
using tarnvale::testing::SurfaceTextureRecord;
using tarnvale::testing::TextureRecord;

// Surface flag: textured layout.
constexpr std::uint32_t kTextured = 0x2;
// Levels up to this many bytes are stored compressed.
constexpr std::size_t kCompressUpTo = 64 * 1024;

std::uint32_t add_texture(tarnvale::testing::ArchiveBuilder& portal, IdAllocator& ids, const SurfacePlan& plan,
                          std::uint32_t edge, std::uint64_t seed) {
  const Image image = draw_material(plan.material, edge, edge, seed);
  EncodedTexture encoded = encode_texture(image, plan.format);
  TextureRecord texture;
  texture.id = ids.texture();
  texture.width = static_cast<std::int32_t>(edge);
  texture.height = static_cast<std::int32_t>(edge);
  texture.format = plan.format.code;
  texture.source = std::move(encoded.source);
  if (encoded.palette) {
    const std::uint32_t palette_id = ids.palette();
    portal.add(palette_id, PaletteRecord{palette_id, std::move(*encoded.palette), {}}.bytes());
    texture.default_palette_id = palette_id;
  }
  std::vector<std::uint8_t> bytes = texture.bytes();
  const bool compress = bytes.size() <= kCompressUpTo;
  portal.add(texture.id, std::move(bytes), compress);
  return texture.id;
}

}  // namespace

GeneratedSurface add_textured_surface(tarnvale::testing::ArchiveBuilder& portal, IdAllocator& ids,
                                      const SurfacePlan& plan, std::uint64_t seed) {
  SurfaceTextureRecord chain;
  chain.id = ids.surface_texture();
  for (std::uint32_t edge : {plan.size / 4, plan.size / 2, plan.size}) {
    chain.textures.push_back(add_texture(portal, ids, plan, std::max(edge, 4u), seed++));
  }
  portal.add(chain.id, chain.bytes());

  GeneratedSurface surface{ids.surface(), plan.material, plan.format.name, plan.size, plan.size};
  portal.add(surface.id,
             tarnvale::testing::textured_surface(kTextured | material_flags(plan.material), chain.id));
  return surface;
}

GeneratedSurface add_solid_surface(tarnvale::testing::ArchiveBuilder& portal, IdAllocator& ids,
                                   std::uint32_t surface_type, std::uint32_t argb,
                                   std::optional<Material> material) {
  GeneratedSurface surface{ids.surface(), material, "solid", 1, 1};
  portal.add(surface.id, tarnvale::testing::solid_surface(surface_type, argb));
  return surface;
}

}  // namespace tarnvale_gen
