#pragma once

#include <cstdint>
#include <string_view>

#include "image.hpp"

namespace tarnvale_gen {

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

// A shift of a material's base colour, in colour units (0..255) per channel:
// no two stone textures of a client have quite the same stone.
struct Tint {
  float r = 0, g = 0, b = 0;
};

// The material's base colour packed 0xAARRGGBB, tinted: the colour of a solid
// surface of the material.
std::uint32_t material_color(Material m, Tint tint = {});

// Draws a width x height image of the material; the same seed gives the same image.
Image draw_material(Material m, std::uint32_t width, std::uint32_t height, std::uint64_t seed, Tint tint = {});

}  // namespace tarnvale_gen
