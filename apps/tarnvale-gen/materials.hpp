#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnvale_gen {

// An RGBA8 image, rows top to bottom, bytes R, G, B, A.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// The materials the generator draws. Each looks like what its name says and
// is tuned so the classifier puts it in the category of the same name.
enum class Material { Stone, Wood, Metal, Sand, Lava, Water, Foliage, Dirt, Snow, Generic };

inline constexpr Material kMaterials[] = {Material::Stone, Material::Wood,    Material::Metal, Material::Sand,
                                          Material::Lava,  Material::Water,   Material::Foliage,
                                          Material::Dirt,  Material::Snow,    Material::Generic};

std::string_view material_name(Material m);

// The Surface flag word a surface of this material carries (translucent
// water, luminous lava; the textured-layout bit is added by the caller).
std::uint32_t material_flags(Material m);

// Draws a width x height image of the material; the same seed gives the same image.
Image draw_material(Material m, std::uint32_t width, std::uint32_t height, std::uint64_t seed);

}  // namespace tarnvale_gen
