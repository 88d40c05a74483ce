#include "tarnvale/dat/surface_classify.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnvale {

namespace {

// Per-byte terms, tabulated once. Each entry is the same double the per-pixel
// expression would produce (the operations and their order are unchanged), so
// the tables only save the divisions and multiplications in the pixel loops.
template <class F>
constexpr std::array<double, 256> byte_table(F term) {
  std::array<double, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = term(static_cast<double>(v) / 255.0);
  return table;
}

constexpr auto kScaled = byte_table([](double c) { return c; });
constexpr auto kRedLum = byte_table([](double c) { return 0.299 * c; });
constexpr auto kGreenLum = byte_table([](double c) { return 0.587 * c; });
constexpr auto kBlueLum = byte_table([](double c) { return 0.114 * c; });

struct ChannelSums {
  double r = 0, g = 0, b = 0, lum = 0, lum_sq = 0;
};

// Sums in pixel order; the order of additions is part of the result.
ChannelSums first_pass(const std::uint8_t* p, std::uint64_t n) {
  ChannelSums s;
  for (std::uint64_t i = 0; i < n; ++i, p += 4) {
    const double lum = (kRedLum[p[0]] + kGreenLum[p[1]]) + kBlueLum[p[2]];
    s.r += kScaled[p[0]];
    s.g += kScaled[p[1]];
    s.b += kScaled[p[2]];
    s.lum += lum;
    s.lum_sq += lum * lum;
  }
  return s;
}

// Sum of squared deviations from the means, per channel, in pixel order.
std::array<double, 3> second_pass(const std::uint8_t* p, std::uint64_t n, const std::array<double, 3>& mean) {
  std::array<std::array<double, 256>, 3> squared{};
  for (std::size_t c = 0; c < 3; ++c) {
    for (std::size_t v = 0; v < 256; ++v) {
      const double d = kScaled[v] - mean[c];
      squared[c][v] = d * d;
    }
  }
  std::array<double, 3> sums{};
  for (std::uint64_t i = 0; i < n; ++i, p += 4) {
    sums[0] += squared[0][p[0]];
    sums[1] += squared[1][p[1]];
    sums[2] += squared[2][p[2]];
  }
  return sums;
}

struct HueSaturation {
  float hue = 0, saturation = 0;
};

// HSV hue and saturation of one colour, in single precision.
HueSaturation hue_saturation(float r, float g, float b) {
  constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
  const float max = std::max({r, g, b});
  if (max <= kEpsilon) return {};
  const float delta = max - std::min({r, g, b});
  if (delta <= kEpsilon) return {};
  float h;
  if (max == r) {
    h = std::fmod((g - b) / delta, 6.0f);  // keeps the sign of the dividend
  } else if (max == g) {
    h = (b - r) / delta + 2.0f;
  } else {
    h = (r - g) / delta + 4.0f;
  }
  float hue = h * 60.0f;
  if (hue < 0.0f) hue += 360.0f;
  return {hue, delta / max};
}

bool in_range(float value, float low, float high) { return value >= low && value <= high; }

}  // namespace

std::string_view category_name(SurfaceCategory category) {
  switch (category) {
    case SurfaceCategory::Stone: return "Stone";
    case SurfaceCategory::Wood: return "Wood";
    case SurfaceCategory::Metal: return "Metal";
    case SurfaceCategory::Sand: return "Sand";
    case SurfaceCategory::Lava: return "Lava";
    case SurfaceCategory::Water: return "Water";
    case SurfaceCategory::Foliage: return "Foliage";
    case SurfaceCategory::Cloth: return "Cloth";
    case SurfaceCategory::Dirt: return "Dirt";
    case SurfaceCategory::Snow: return "Snow";
    case SurfaceCategory::Brick: return "Brick";
    case SurfaceCategory::Tile: return "Tile";
    case SurfaceCategory::Generic: return "Generic";
  }
  return "Generic";
}

SurfaceStats compute_stats(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height) {
  const std::uint64_t n = std::uint64_t{width} * height;
  // Divide rather than multiply: 4 * n can exceed 64 bits.
  if (n == 0 || pixels.size() / 4 < n) return {};
  const double count = static_cast<double>(n);

  const ChannelSums sums = first_pass(pixels.data(), n);
  const std::array<double, 3> mean = {sums.r / count, sums.g / count, sums.b / count};
  const double mean_lum = sums.lum / count;
  // Rounding can push E[L^2] - E[L]^2 a hair below zero for a uniform image.
  const double lum_variance = std::max(sums.lum_sq / count - mean_lum * mean_lum, 0.0);
  const std::array<double, 3> deviation_sums = second_pass(pixels.data(), n, mean);

  SurfaceStats stats;
  for (std::size_t c = 0; c < 3; ++c) {
    stats.mean_rgb[c] = static_cast<float>(mean[c]);
    stats.std_rgb[c] = static_cast<float>(std::sqrt(deviation_sums[c] / count));
  }
  stats.luminance = static_cast<float>(mean_lum);
  stats.luminance_variance = static_cast<float>(lum_variance);
  const auto [hue, saturation] = hue_saturation(stats.mean_rgb[0], stats.mean_rgb[1], stats.mean_rgb[2]);
  stats.dominant_hue = hue;
  stats.saturation = saturation;
  return stats;
}

// Thresholds are single-precision literals and products are formed in single
// precision, so that a value printed with four decimals classifies the same
// way everywhere.
SurfaceCategory classify(const SurfaceStats& stats, std::uint32_t surface_type) {
  const float r = stats.mean_rgb[0], g = stats.mean_rgb[1], b = stats.mean_rgb[2];
  const float l = stats.luminance, v = stats.luminance_variance;
  const float h = stats.dominant_hue, s = stats.saturation;
  const bool luminous = (surface_type & kLuminous) != 0;
  const bool translucent = (surface_type & kTranslucent) != 0;
  const bool clip_map = (surface_type & kBase1ClipMap) != 0;

  if (luminous && !translucent && r > 0.4f && r > 1.2f * g && r > 1.5f * b && v < 0.05f) return SurfaceCategory::Lava;
  if (translucent && b > 0.2f && b > g && b > r) return SurfaceCategory::Water;
  if (clip_map && g > b && g > r && s > 0.15f) return SurfaceCategory::Foliage;
  if (g > r && g > b && s > 0.3f) return SurfaceCategory::Foliage;
  if (s < 0.12f && l > 0.78f && v < 0.02f) return SurfaceCategory::Snow;
  if (v < 0.06f && l >= 0.55f && in_range(s, 0.2f, 0.5f) && in_range(h, 30.0f, 60.0f)) return SurfaceCategory::Sand;
  if (r > 1.4f * g && r > 1.4f * b && in_range(h, 5.0f, 50.0f)) {
    return l < 0.35f ? SurfaceCategory::Wood : SurfaceCategory::Dirt;
  }
  // Earthy hues: dark ones are wood, middling ones dirt; bright ones fall through.
  if (in_range(h, 15.0f, 55.0f) && v < 0.13f && in_range(s, 0.1f, 0.65f)) {
    if (l < 0.35f) return SurfaceCategory::Wood;
    if (l < 0.55f) return SurfaceCategory::Dirt;
  }
  if (s < 0.12f && l > 0.45f && v < 0.025f) return SurfaceCategory::Metal;
  if (in_range(l, 0.1f, 0.65f) && s < 0.2f && v < 0.04f) return SurfaceCategory::Stone;
  // Rough stone: grey-ish and noisy.
  if (v >= 0.025f && s < 0.25f && l >= 0.1f) return SurfaceCategory::Stone;
  return SurfaceCategory::Generic;
}

}  // namespace tarnvale
