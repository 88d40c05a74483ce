#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive_builder.hpp"
#include "materials.hpp"
#include "portal_ids.hpp"
#include "texture_encoding.hpp"

namespace tarnvale_gen {

// One textured surface to generate: its material, the pixel format of its
// textures and the edge of its largest (square) texture.
struct SurfacePlan {
  Material material;
  Format format;
  std::uint32_t size;
};

// What was written for one surface, for the manifest and the tests.
struct GeneratedSurface {
  std::uint32_t id = 0;
  std::optional<Material> material;  // absent for plain solid colours
  std::string format;                // "solid" for solid colours
  std::uint32_t width = 1;
  std::uint32_t height = 1;
};

// Writes a textured Surface: its SurfaceTexture, a mipmap chain of Textures
// (quarter, half and full size, the largest listed last) and, for
// palettized formats, one Palette per level. Small levels are stored
// compressed, as archives do with many small files.
GeneratedSurface add_textured_surface(tarnvale::testing::ArchiveBuilder& portal, IdAllocator& ids,
                                      const SurfacePlan& plan, std::uint64_t seed);

// Writes a solid-colour Surface (colour packed 0xAARRGGBB).
GeneratedSurface add_solid_surface(tarnvale::testing::ArchiveBuilder& portal, IdAllocator& ids,
                                   std::uint32_t surface_type, std::uint32_t argb,
                                   std::optional<Material> material = std::nullopt);

}  // namespace tarnvale_gen
