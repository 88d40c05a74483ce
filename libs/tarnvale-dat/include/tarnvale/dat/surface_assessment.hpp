#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tarnvale/dat/surface_classify.hpp"
#include "tarnvale/dat/surface_decode.hpp"

namespace tarnvale {

// Advice for whoever keeps the table of hand-made category overrides: for a
// surface near a rule boundary, a better category and the reason.
struct OverrideSuggestion {
  std::optional<SurfaceCategory> category;  // named at the start of text; absent for the "none" line
  std::string_view text;                    // the report's suggestion line
};

// The "none" line: the heuristic is confident, or an override has dealt with
// the surface already.
inline constexpr OverrideSuggestion kNoSuggestion{std::nullopt,
                                                  "(none — heuristic confident or already covered by overrides)"};

// The first case that applies: three grey zones of Generic (towards Stone,
// Dirt and Cloth), uniform Snow (towards Generic), else "none".
OverrideSuggestion suggest_override(SurfaceCategory category, std::uint32_t surface_type, const SurfaceStats& stats);

// What the report says of a decoded surface: its statistics, category and
// suggestion.
struct SurfaceAssessment {
  SurfaceStats stats;
  SurfaceCategory category = SurfaceCategory::Generic;
  OverrideSuggestion suggestion;
};

SurfaceAssessment assess_surface(const DecodedSurface& surface);

}  // namespace tarnvale
