/*
 * Draws material textures procedurally: each Material has a Look (base colour, contrast, feature
 * size, alpha) that draw_material tints and then varies pixel by pixel with TextureNoise, bending
 * the noise into bands for wood and diagonal ripples for water. material_color packs the same
 * tinted base into 0xAARRGGBB for solid surfaces, so solid and textured surfaces of one material
 * and tint start from the same colour.
 */
#include "materials.hpp"

#include <algorithm>
#include <cmath>

#include "noise.hpp"

namespace tarnvale_gen {
namespace {

// Two octaves of value noise plus per-pixel grain, centred on 0 (about -1..1).
class TextureNoise {
 public:
  TextureNoise(std::uint32_t width, std::uint32_t height, float scale, std::uint64_t seed)
      : coarse_(width, height, scale, seed), fine_(width, height, scale / 4, seed + 1), grain_seed_(seed + 2) {}

  float at(std::uint32_t x, std::uint32_t y) const {
    // The weights sum to 1, so if each source lies in 0..1 the mix does too, and the final step
    // maps it to -1..1; the grain term samples the lattice at every pixel, finer than either
    // octave.
    return (0.55f * coarse_.at(x, y) + 0.3f * fine_.at(x, y) + 0.15f * lattice(x, y, grain_seed_)) * 2 - 1;
  }

 private:
  ValueNoise coarse_, fine_;
  std::uint64_t grain_seed_;
};

struct Rgb {
  float r, g, b;
};

// A base colour and how strongly noise varies it, per material.
struct Look {
  Rgb base;
  float contrast;  // colour units (0..255) of variation
  float scale;     // feature size in pixels at 256 px; scales with the image
  std::uint8_t alpha;
};

Look look_of(Material m) {
  switch (m) {
    case Material::Stone: return {{105, 104, 100}, 34, 24, 255};
    case Material::Wood: return {{112, 62, 30}, 22, 32, 255};
    case Material::Metal: return {{150, 152, 158}, 8, 48, 255};
    case Material::Sand: return {{212, 184, 124}, 14, 12, 255};
    case Material::Lava: return {{225, 70, 22}, 20, 40, 255};
    case Material::Water: return {{30, 84, 170}, 16, 56, 160};
    case Material::Foliage: return {{58, 128, 42}, 30, 10, 255};
    case Material::Dirt: return {{150, 92, 62}, 18, 20, 255};
    case Material::Snow: return {{242, 243, 248}, 5, 40, 255};
    case Material::Generic: return {{150, 52, 160}, 20, 30, 255};
  }
  // Reached only for a value outside the enumerators; zero contrast gives flat grey.
  return {{128, 128, 128}, 0, 1, 255};
}

// Clamps before adding 0.5 and truncating, so values round to nearest: 127.6 becomes 128, -20
// becomes 0, 300 becomes 255.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

}  // namespace

std::string_view material_name(Material m) {
  switch (m) {
    case Material::Stone: return "stone";
    case Material::Wood: return "wood";
    case Material::Metal: return "metal";
    case Material::Sand: return "sand";
    case Material::Lava: return "lava";
    case Material::Water: return "water";
    case Material::Foliage: return "foliage";
    case Material::Dirt: return "dirt";
    case Material::Snow: return "snow";
    case Material::Generic: return "generic";
  }
  return "?";
}

std::uint32_t material_flags(Material m) {
  switch (m) {
    case Material::Water: return 0x10;  // Translucent
    case Material::Lava: return 0x40;   // Luminous
    default: return 0;
  }
}

std::uint32_t material_color(Material m, Tint tint) {
  const Look look = look_of(m);
  // Untinted stone packs as 0xFF696864: alpha 255 and channels 105, 104, 100.
  return std::uint32_t{look.alpha} << 24 | std::uint32_t{channel(look.base.r + tint.r)} << 16 |
         std::uint32_t{channel(look.base.g + tint.g)} << 8 | channel(look.base.b + tint.b);
}

Image draw_material(Material m, std::uint32_t width, std::uint32_t height, std::uint64_t seed, Tint tint) {
  Look look = look_of(m);
  look.base = {look.base.r + tint.r, look.base.g + tint.g, look.base.b + tint.b};
  // Feature size grows with the longer side: stone (24) at 512x256 gives 24 * 512 / 256 + 1 = 49
  // pixels; the +1 keeps the scale at least 1 even for an empty image.
  const float scale = look.scale * static_cast<float>(std::max(width, height)) / 256.0f + 1.0f;
  const TextureNoise noise(width, height, scale, seed);
  Image image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  std::uint8_t* out = image.rgba.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float n = noise.at(x, y);
      if (m == Material::Wood) {
        // Grain: bands along x, bent by the noise.
        n = 0.7f * std::sin((static_cast<float>(y) / scale * 6.0f) + 4.0f * n) + 0.3f * n;
      } else if (m == Material::Water) {
        // Water ripples run along x + 2y, giving diagonal bands, and its blue channel varies 1.5
        // times as much as red and green.
        n = 0.6f * std::sin(static_cast<float>(x + 2 * y) / scale * 3.0f + 2.0f * n) + 0.4f * n;
      }
      // Noise near plus or minus 1 moves each channel by about the material's contrast in colour
      // units; results outside 0..255 are clamped by channel.
      const float d = n * look.contrast;
      *out++ = channel(look.base.r + d);
      *out++ = channel(look.base.g + d);
      *out++ = channel(look.base.b + d * (m == Material::Water ? 1.5f : 1.0f));
      *out++ = look.alpha;
    }
  }
  return image;
}

}  // namespace tarnvale_gen
