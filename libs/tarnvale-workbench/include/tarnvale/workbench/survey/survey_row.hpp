#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarnvale/dat/appearance.hpp"
#include "tarnvale/dat/learned_suggestion.hpp"
#include "tarnvale/dat/picture_digest.hpp"
#include "tarnvale/dat/surface_assessment.hpp"
#include "tarnvale/dat/surface_decode.hpp"
#include "tarnvale/workbench/baseline/surface_change.hpp"

namespace tarnvale::workbench {

// How much the world's static geometry uses a surface.
struct SurfaceUse {
  std::uint64_t refs = 0;        // polygon references over all landblocks
  std::uint64_t landblocks = 0;  // landblocks with at least one reference
};

// What the report says of a decoded surface, without its pixels.
struct SurfaceFacts {
  SurfaceAssessment assessment;
  bool solid = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t surface_type = 0;
  std::optional<PixelFormat> format;     // absent for a solid surface
  std::optional<std::uint32_t> texture;  // the Texture the image came from; absent for a solid surface
  PictureDigest digest;                  // tells identical pictures apart from the rest
  AppearanceDescriptor appearance{};     // what the picture looks like, for finding look-alikes

  // A texture with a side of 0 decodes to no pixels at all.
  bool has_image() const { return width > 0 && height > 0; }
};

// Where a decoded surface stands among the others: the surfaces with the
// very same picture (its group, named by their lowest identifier) and the
// nearest look-alikes outside the group.
struct Likeness {
  std::uint32_t group = 0;
  std::uint32_t group_size = 1;
  std::vector<SimilarSurface> similar;  // up to kSimilarSurfaces, nearest first
};

inline constexpr std::size_t kSimilarSurfaces = 12;

// What a material model makes of a surface: a probability for each of its
// categories (in the model's order, rounded to four decimals so that a page
// reading the survey's text gets the very same numbers) and the most probable
// one, whose probability is the confidence, rounded to two decimals.
struct ModelOpinion {
  std::vector<std::pair<std::string, double>> probabilities;
  std::string category;
  double confidence = 0;
};

// One surface of a survey: its facts, or the one-line error chain of the
// decoding step that failed.
struct SurveyRow {
  std::uint32_t did = 0;
  std::optional<SurfaceFacts> facts;
  std::string error;
  std::optional<SurfaceUse> use;  // only when the survey counted the world's uses
  std::optional<std::string> override_category;  // the override table's category for the surface, if any
  std::optional<Likeness> likeness;              // every survey; absent for a failed surface
  std::optional<LearnedSuggestion> learned;      // with an override table: what its decisions suggest
  std::optional<SurfaceChange> change;           // with a baseline: what changed since
  std::optional<ModelOpinion> model;             // with a model; absent for a surface without a picture
};

SurveyRow survey_row(std::uint32_t did, const SurfaceDecodeResult& decoded);

// The category a renderer ends up with: the override when there is one,
// else the heuristic's; empty only for a row that failed and has no override.
std::string final_category(const SurveyRow& row);

}  // namespace tarnvale::workbench
