#include "surfaces.hpp"

#include "texture_records.hpp"

namespace tarnvale_gen {
namespace {

using tarnvale::testing::PaletteRecord;
using tarnvale::testing::SurfaceTextureRecord;
using tarnvale::testing::TextureRecord;

// Surface flags: textured layouts.
constexpr std::uint32_t kImage = 0x2;
constexpr std::uint32_t kClipMap = 0x4;
// Levels up to this many bytes are stored compressed.
constexpr std::size_t kCompressUpTo = 64 * 1024;

}  // namespace

std::uint32_t add_texture(tarnvale::testing::ArchiveBuilder& portal, IdAllocator& ids, const Image& image,
                          Format format, Fidelity fidelity) {
  EncodedTexture encoded = encode_texture(image, format, fidelity);
  TextureRecord texture;
  texture.id = ids.texture();
  texture.width = static_cast<std::int32_t>(image.width);
  texture.height = static_cast<std::int32_t>(image.height);
  texture.format = format.code;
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

GeneratedSurface add_textured_surface(tarnvale::testing::ArchiveBuilder& portal, IdAllocator& ids,
                                      const SurfacePlan& plan, std::uint64_t seed) {
  const Image full = draw_material(plan.material, plan.width, plan.height, seed, plan.tint);
  const Image half = half_size(full);
  SurfaceTextureRecord chain;
  chain.id = ids.surface_texture();
  chain.textures.push_back(add_texture(portal, ids, half_size(half), plan.format));
  chain.textures.push_back(add_texture(portal, ids, half, plan.format));
  chain.textures.push_back(add_texture(portal, ids, full, plan.format));
  portal.add(chain.id, chain.bytes());

  GeneratedSurface surface{ids.surface(), plan.material, plan.format.name, plan.width, plan.height};
  const std::uint32_t layout = plan.clip_map ? kClipMap : kImage;
  portal.add(surface.id, tarnvale::testing::textured_surface(layout | material_flags(plan.material), chain.id));
  return surface;
}

GeneratedSurface add_solid_surface(tarnvale::testing::ArchiveBuilder& portal, IdAllocator& ids, const SolidPlan& plan,
                                   std::optional<Material> material) {
  GeneratedSurface surface{ids.surface(), material, "solid", 1, 1};
  portal.add(surface.id, tarnvale::testing::solid_surface(plan.surface_type, plan.argb));
  return surface;
}

}  // namespace tarnvale_gen
