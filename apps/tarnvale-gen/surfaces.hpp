#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive_sink.hpp"
#include "materials.hpp"
#include "portal_ids.hpp"
#include "texture_encoding.hpp"

namespace tarnvale_gen {

// One textured surface to generate: its material, the pixel format of its
// textures and the size of its largest texture.
struct SurfacePlan {
  Material material;
  Format format;
  std::uint32_t width;
  std::uint32_t height;
  Tint tint{};
  // Alpha-tested layout (flag 0x4, as leaves and fences use) in place of the
  // plain image (0x2).
  bool clip_map = false;
};

inline SurfacePlan square(Material material, Format format, std::uint32_t edge) {
  return {material, format, edge, edge};
}

// One solid-colour surface: its flag word and colour packed 0xAARRGGBB.
struct SolidPlan {
  std::uint32_t surface_type;
  std::uint32_t argb;
};

// What was written for one surface, for the manifest and the tests.
struct GeneratedSurface {
  std::uint32_t id = 0;
  std::optional<Material> material;  // absent for plain solid colours
  std::string format;                // "solid" for solid colours
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  // For a surface made from an image file: the image's path and the category
  // its label gives (either may be empty).
  std::string image{};
  std::string category{};
};

// The records of one Texture of the image in the format: for palettized
// formats its Palette (palette_id, which they need), then the Texture,
// compressed when small, as archives do with many small files.
std::vector<tarnvale::testing::StoredFile> texture_files(std::uint32_t texture_id,
                                                        std::optional<std::uint32_t> palette_id, const Image& image,
                                                        Format format, Fidelity fidelity);

// Writes one Texture of the image in the format and, for palettized
// formats, its Palette; returns the Texture's identifier. Small textures
// are stored compressed, as archives do with many small files.
std::uint32_t add_texture(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids, const Image& image,
                          Format format, Fidelity fidelity = Fidelity::Quick);

// Writes a textured Surface: its SurfaceTexture, a mipmap chain of Textures
// (quarter, half and full size, the largest listed last, the smaller ones
// averaged down from it) and, for palettized formats, one Palette per level.
// Small levels are stored compressed, as archives do with many small files.
GeneratedSurface add_textured_surface(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids,
                                      const SurfacePlan& plan, std::uint64_t seed);

GeneratedSurface add_solid_surface(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids, const SolidPlan& plan,
                                   std::optional<Material> material = std::nullopt);

}  // namespace tarnvale_gen
