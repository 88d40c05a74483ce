/*
 * Computes a surface's colour statistics from its decoded pixels, classifies it, and adds an
 * optional override suggestion for borderline results. assess_surface runs the three steps in
 * order, because classification and suggestion both read the statistics. suggest_override
 * re-examines only Generic and Snow results; every other category gets kNoSuggestion.
 */
#include "tarnvale/dat/surface_assessment.hpp"

namespace tarnvale {

namespace {

bool in_range(float value, float low, float high) { return value >= low && value <= high; }

}  // namespace

// The checks run in order and the first match wins. Example: Generic with luminance 0.3,
// saturation 0.25 and variance 0.05 passes the first test and is suggested as Stone.
OverrideSuggestion suggest_override(SurfaceCategory category, std::uint32_t surface_type, const SurfaceStats& stats) {
  const float l = stats.luminance, v = stats.luminance_variance;
  const float h = stats.dominant_hue, s = stats.saturation;
  if (category == SurfaceCategory::Generic) {
    if (l >= 0.1f && in_range(s, 0.2f, 0.3f) && v < 0.08f) {
      return {SurfaceCategory::Stone, "Stone (gray-zone: sat ∈ [0.20,0.30], close to Stone-rough's 0.25 cap)"};
    }
    if (in_range(s, 0.15f, 0.45f) && in_range(h, 50.0f, 65.0f) && l < 0.55f) {
      return {SurfaceCategory::Dirt, "Dirt (gray-zone: hue ∈ [50,65], just outside Rule 8's 15-55 band)"};
    }
    // Translucent without luminous; a surface carrying both flags is never suggested as Cloth.
    const bool translucent_only = (surface_type & kTranslucent) != 0 && (surface_type & kLuminous) == 0;
    if (translucent_only && s > 0.7f && (h < 20.0f || h > 340.0f)) {
      return {SurfaceCategory::Cloth, "Cloth (translucent + saturated red, no heuristic rule fires)"};
    }
  }
  // A Snow result whose three channel deviations are all under 0.02 is suggested back to Generic.
  if (category == SurfaceCategory::Snow && stats.std_rgb[0] < 0.02f && stats.std_rgb[1] < 0.02f &&
      stats.std_rgb[2] < 0.02f) {
    return {SurfaceCategory::Generic,
            "Generic (uniform light grey, no contextual snow signal — Snow rule fires on any near-white smooth "
            "surface)"};
  }
  return kNoSuggestion;
}

SurfaceAssessment assess_surface(const DecodedSurface& surface) {
  SurfaceAssessment a;
  a.stats = compute_stats(surface.pixels, surface.width, surface.height);
  a.category = classify(a.stats, surface.surface_type);
  a.suggestion = suggest_override(a.category, surface.surface_type, a.stats);
  return a;
}

}  // namespace tarnvale
