#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarnvale {

// Colour statistics of an RGBA8 image, channels scaled to 0..1. All zero for
// an empty image.
struct SurfaceStats {
  std::array<float, 3> mean_rgb{};  // red, green, blue
  std::array<float, 3> std_rgb{};   // population standard deviation per channel
  float luminance = 0;              // mean of 0.299 r + 0.587 g + 0.114 b
  float luminance_variance = 0;     // population variance of the luminance
  float dominant_hue = 0;           // hue of the mean colour, degrees 0..360
  float saturation = 0;             // saturation of the mean colour

  bool operator==(const SurfaceStats&) const = default;
};

// Heuristic material of a surface. Cloth, Brick and Tile are never produced
// by classify; they exist for hand-made overrides.
enum class SurfaceCategory : std::uint8_t {
  Stone,
  Wood,
  Metal,
  Sand,
  Lava,
  Water,
  Foliage,
  Cloth,
  Dirt,
  Snow,
  Brick,
  Tile,
  Generic,
};

// The member's name, as the report prints it.
std::string_view category_name(SurfaceCategory category);

// Flag bits of a Surface's surface_type word that classify reads.
inline constexpr std::uint32_t kBase1ClipMap = 0x4;
inline constexpr std::uint32_t kTranslucent = 0x10;
inline constexpr std::uint32_t kLuminous = 0x40;

// Statistics of the first width * height pixels of an RGBA8 buffer; alpha is
// ignored. A zero-sized image or a buffer too short for it gives all zeros.
// Two sequential passes, no allocation. The arithmetic order is fixed so that
// the results are the same bit for bit on every platform.
SurfaceStats compute_stats(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height);

// The first matching rule of a fixed list of thresholds on the statistics
// and three flag bits. Never fails; Generic when no rule matches.
SurfaceCategory classify(const SurfaceStats& stats, std::uint32_t surface_type);

}  // namespace tarnvale
