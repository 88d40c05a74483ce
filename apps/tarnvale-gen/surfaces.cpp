/*
 * Writes textures and surfaces into a portal archive. texture_files encodes an image and builds
 * its Palette and Texture records, add_texture allocates their identifiers and hands them to the
 * sink, and add_textured_surface draws a material image, stores three sizes of it through
 * add_texture, then writes a SurfaceTexture listing those Textures and a Surface pointing at it.
 * add_solid_surface writes one Surface with no textures at all.
 */
#include "surfaces.hpp"

#include "texture_records.hpp"

namespace tarnvale_gen {
namespace {

using tarnvale::testing::PaletteRecord;
using tarnvale::testing::SurfaceTextureRecord;
using tarnvale::testing::TextureRecord;

// Surface flags: textured layouts.
constexpr std::uint32_t kImage = 0x2;
// Used in place of kImage, never together with it.
constexpr std::uint32_t kClipMap = 0x4;
// Levels up to this many bytes are stored compressed.
constexpr std::size_t kCompressUpTo = 64 * 1024;

}  // namespace

// palette_id must be present for P8 and Index16, because their encodings return a palette and it
// is dereferenced here.
std::vector<tarnvale::testing::StoredFile> texture_files(std::uint32_t texture_id,
                                                        std::optional<std::uint32_t> palette_id, const Image& image,
                                                        Format format, Fidelity fidelity) {
  EncodedTexture encoded = encode_texture(image, format, fidelity);
  std::vector<tarnvale::testing::StoredFile> files;
  TextureRecord texture;
  texture.id = texture_id;
  texture.width = static_cast<std::int32_t>(image.width);
  texture.height = static_cast<std::int32_t>(image.height);
  texture.format = format.code;
  texture.source = std::move(encoded.source);
  if (encoded.palette) {
    // The Palette goes first and is never compressed, whatever its size.
    files.push_back(tarnvale::testing::store_file(
        *palette_id, PaletteRecord{*palette_id, std::move(*encoded.palette), {}}.bytes(), false));
    texture.default_palette_id = *palette_id;
  }
  std::vector<std::uint8_t> bytes = texture.bytes();
  // The limit applies to the whole record: a 512-pixel DXT1 level holds 131072 source bytes and is
  // stored as is, while its 256-pixel level with 32768 is compressed.
  const bool compress = bytes.size() <= kCompressUpTo;
  files.push_back(tarnvale::testing::store_file(texture_id, std::move(bytes), compress));
  return files;
}

std::uint32_t add_texture(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids, const Image& image,
                          Format format, Fidelity fidelity) {
  // The Texture's identifier is taken before its Palette's, so each level allocates in texture,
  // palette order.
  const std::uint32_t texture_id = ids.texture();
  const bool palettized = format.code == tarnvale::testing::format_code::kP8 ||
                          format.code == tarnvale::testing::format_code::kIndex16;
  const std::optional<std::uint32_t> palette_id = palettized ? std::optional(ids.palette()) : std::nullopt;
  for (auto& file : texture_files(texture_id, palette_id, image, format, fidelity)) portal.add_stored(std::move(file));
  return texture_id;
}

GeneratedSurface add_textured_surface(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids,
                                      const SurfacePlan& plan, std::uint64_t seed) {
  // A 128 x 64 plan gives levels of 128 x 64, 64 x 32 and 32 x 16, each smaller one averaged from
  // the one above.
  const Image full = draw_material(plan.material, plan.width, plan.height, seed, plan.tint);
  const Image half = half_size(full);
  SurfaceTextureRecord chain;
  chain.id = ids.surface_texture();
  // Written smallest first, so within a chain the Texture identifiers rise with size.
  chain.textures.push_back(add_texture(portal, ids, half_size(half), plan.format));
  chain.textures.push_back(add_texture(portal, ids, half, plan.format));
  chain.textures.push_back(add_texture(portal, ids, full, plan.format));
  portal.add(chain.id, chain.bytes());

  // The Surface's identifier is taken only after every Texture and the SurfaceTexture have theirs.
  GeneratedSurface surface{ids.surface(), plan.material, plan.format.name, plan.width, plan.height};
  const std::uint32_t layout = plan.clip_map ? kClipMap : kImage;
  portal.add(surface.id, tarnvale::testing::textured_surface(layout | material_flags(plan.material), chain.id));
  return surface;
}

GeneratedSurface add_solid_surface(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids, const SolidPlan& plan,
                                   std::optional<Material> material) {
  // Recorded as 1 x 1 with format "solid"; the material stays absent unless the caller supplies
  // one.
  GeneratedSurface surface{ids.surface(), material, "solid", 1, 1};
  portal.add(surface.id, tarnvale::testing::solid_surface(plan.surface_type, plan.argb));
  return surface;
}

}  // namespace tarnvale_gen
