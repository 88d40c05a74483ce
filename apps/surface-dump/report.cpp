#include "report.hpp"

#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

namespace surface_dump {

using tarnvale::SurfaceCategory;
using tarnvale::SurfaceStats;

namespace {

bool in_range(float value, float low, float high) { return value >= low && value <= high; }

}  // namespace

std::string_view suggest_override(SurfaceCategory category, std::uint32_t surface_type, const SurfaceStats& stats) {
  const float l = stats.luminance, v = stats.luminance_variance;
  const float h = stats.dominant_hue, s = stats.saturation;
  if (category == SurfaceCategory::Generic) {
    if (l >= 0.1f && in_range(s, 0.2f, 0.3f) && v < 0.08f) {
      return "Stone (gray-zone: sat ∈ [0.20,0.30], close to Stone-rough's 0.25 cap)";
    }
    if (in_range(s, 0.15f, 0.45f) && in_range(h, 50.0f, 65.0f) && l < 0.55f) {
      return "Dirt (gray-zone: hue ∈ [50,65], just outside Rule 8's 15-55 band)";
    }
    const bool translucent_only =
        (surface_type & tarnvale::kTranslucent) != 0 && (surface_type & tarnvale::kLuminous) == 0;
    if (translucent_only && s > 0.7f && (h < 20.0f || h > 340.0f)) {
      return "Cloth (translucent + saturated red, no heuristic rule fires)";
    }
  }
  if (category == SurfaceCategory::Snow && stats.std_rgb[0] < 0.02f && stats.std_rgb[1] < 0.02f &&
      stats.std_rgb[2] < 0.02f) {
    return "Generic (uniform light grey, no contextual snow signal — Snow rule fires on any near-white smooth "
           "surface)";
  }
  return "(none — heuristic confident or already covered by overrides)";
}

void print_report(std::ostream& out, std::uint32_t did, const DecodedSurface& surface) {
  const SurfaceStats stats = tarnvale::compute_stats(surface.pixels, surface.width, surface.height);
  const SurfaceCategory category = tarnvale::classify(stats, surface.surface_type);
  const auto& mean = stats.mean_rgb;
  const auto& dev = stats.std_rgb;
  // Labels are padded to 19 columns so that the values line up.
  fmt::print(out, "Surface DID:       0x{:08X}\n", did);
  fmt::print(out, "Category (heuristic): {}\n", tarnvale::category_name(category));
  fmt::print(out, "Solid:             {}\n", surface.solid);
  fmt::print(out, "Dimensions:        {}x{}\n", surface.width, surface.height);
  fmt::print(out, "surface_type:      {:#x}\n", surface.surface_type);
  fmt::print(out, "                   (Translucent=0x10, Luminous=0x40, Base1ClipMap=0x4,\n");
  fmt::print(out, "                    Additive=0x10000, Diffuse=0x20)\n");
  fmt::print(out, "--- SurfaceStats ---\n");
  fmt::print(out, "Mean RGB:          ({:.4f}, {:.4f}, {:.4f})\n", mean[0], mean[1], mean[2]);
  fmt::print(out, "Std dev:           ({:.4f}, {:.4f}, {:.4f})\n", dev[0], dev[1], dev[2]);
  fmt::print(out, "Luminance:         {:.4f}\n", stats.luminance);
  fmt::print(out, "Variance (lum):    {:.6f}\n", stats.luminance_variance);
  fmt::print(out, "Dominant hue:      {:.1f}°\n", stats.dominant_hue);
  fmt::print(out, "Saturation:        {:.4f}\n", stats.saturation);
  fmt::print(out, "--- Suggested override ---\n");
  fmt::print(out, "{}\n", suggest_override(category, surface.surface_type, stats));
}

}  // namespace surface_dump
