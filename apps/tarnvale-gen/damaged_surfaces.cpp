/*
 * Writes a set of surfaces into the portal archive, each broken in one way, and returns their ids
 * with a reason tag. Textured ones go from a Surface through a one-level SurfaceTexture to a
 * Texture record. The damage sits at one link of that chain: a Texture or palette id that is never
 * written, source bytes that are too short or in a format the builder lacks, a size far past its
 * data, or a Surface record cut short.
 */
#include "damaged_surfaces.hpp"

#include "texture_records.hpp"

namespace tarnvale_gen {
namespace {

using tarnvale::testing::Bytes;
using tarnvale::testing::SurfaceTextureRecord;
using tarnvale::testing::TextureRecord;
namespace code = tarnvale::testing::format_code;

constexpr std::uint32_t kImage = 0x2;
constexpr std::uint32_t kUnknownFormat = 22;
constexpr std::int32_t kEdge = 32;

// A textured Surface over a one-level SurfaceTexture.
std::uint32_t add_surface_over(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids, std::uint32_t texture) {
  SurfaceTextureRecord chain{.id = ids.surface_texture(), .textures = {texture}};
  portal.add(chain.id, chain.bytes());
  const std::uint32_t id = ids.surface();
  portal.add(id, tarnvale::testing::textured_surface(kImage, chain.id));
  return id;
}

std::uint32_t add_surface_with(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids, TextureRecord texture) {
  // The id is assigned here, replacing whatever the record carried.
  texture.id = ids.texture();
  portal.add(texture.id, texture.bytes());
  return add_surface_over(portal, ids, texture.id);
}

TextureRecord texture_of(std::uint32_t format, Bytes source, std::int32_t edge = kEdge) {
  return TextureRecord{.width = edge, .height = edge, .format = format, .source = std::move(source)};
}

// Source bytes for formats the sample builder does not know, two a pixel.
Bytes two_bytes_a_pixel() {
  // 2 * 32 * 32 gives 2048 bytes; i * 5 wraps through the cast, giving a varied pattern.
  Bytes source(2 * kEdge * kEdge);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 5);
  return source;
}

}  // namespace

std::vector<DamagedSurface> add_damaged_surfaces(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids) {
  using tarnvale::testing::sample_source;
  const auto add = [&](TextureRecord texture) { return add_surface_with(portal, ids, std::move(texture)); };
  std::vector<DamagedSurface> damaged;

  // The texture id is allocated, but no record is ever written under it.
  damaged.push_back({add_surface_over(portal, ids, ids.texture()), "missing-texture"});

  TextureRecord unpaletted = texture_of(code::kP8, sample_source(code::kP8, kEdge, kEdge));
  // Likewise, this palette id has no Palette record behind it.
  unpaletted.default_palette_id = ids.palette();
  damaged.push_back({add(std::move(unpaletted)), "missing-palette"});

  Bytes short_source = sample_source(code::kR8G8B8, kEdge, kEdge);
  // Only half of the 32 by 32 source is kept, so the data ends partway through the image.
  short_source.resize(short_source.size() / 2);
  damaged.push_back({add(texture_of(code::kR8G8B8, std::move(short_source))), "short-source"});

  damaged.push_back({add(texture_of(code::kR5G6B5, two_bytes_a_pixel())), "unsupported-format"});
  damaged.push_back({add(texture_of(kUnknownFormat, two_bytes_a_pixel())), "unknown-format"});

  // Far past the decoder's output cap; the data is only the first few blocks.
  damaged.push_back({add(texture_of(code::kDxt1, sample_source(code::kDxt1, 16, 16), 65535)), "oversized-dxt"});

  const std::uint32_t truncated = ids.surface();
  Bytes surface = tarnvale::testing::textured_surface(kImage, 0);
  surface.resize(10);  // the flag word, the SurfaceTexture id and half the palette id
  portal.add(truncated, std::move(surface));
  damaged.push_back({truncated, "truncated-surface"});
  return damaged;
}

}  // namespace tarnvale_gen
