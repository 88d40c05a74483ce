#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarnvale/dat/picture_digest.hpp"
#include "tarnvale/workbench/baseline/baseline.hpp"

namespace tarnvale::workbench {

struct SurveyRow;

// What became of a surface since the baseline; the first that applies:
//   failed   it does not decode now, whatever the baseline holds
//   new      its identifier was not in the baseline
//   picture  another picture (also: it failed in the baseline, decodes now)
//   flags    the same picture; another flag word, solid flag or Texture
//   same     none of these (pixels stored in another encoding under the
//            same Texture are the same)
enum class SurfaceChange { Failed, New, Picture, Flags, Same };

std::string_view change_name(SurfaceChange change);

// A surface of the baseline that the survey no longer holds. It moved when
// a new surface (one the baseline did not hold) has its picture: moved_to is
// the lowest of them and candidates their number. A surface that failed in
// the baseline has no picture and never moves.
struct RemovedSurface {
  std::uint32_t did = 0;
  std::optional<PictureDigest> picture;
  std::optional<std::uint32_t> moved_to;
  std::size_t candidates = 0;
};

// What changed from the baseline to a survey, beside each row's change.
struct BaselineComparison {
  std::vector<RemovedSurface> removed;  // ascending by identifier
  std::size_t new_count = 0, picture_count = 0, flags_count = 0, same_count = 0, failed_count = 0;
  std::size_t moved_count = 0;   // removed surfaces with a moved_to
  std::size_t shared = 0;        // identifiers in both
  std::size_t all = 0;           // identifiers in either
};

// The change of one surveyed row against what the baseline holds of it.
SurfaceChange surface_change(const SurveyRow& row, const BaselineSurface* before);

// The baseline's surfaces that are not among the identifiers now held
// (ascending), and where each moved: `pictured` are rows of the survey in
// identifier order, at least every decoded row that is new.
std::vector<RemovedSurface> removed_surfaces(const Baseline& baseline, std::span<const std::uint32_t> now_held,
                                             std::span<const SurveyRow> pictured);

// Gives each row (in identifier order) its change, adds to the error of a
// failed row what the baseline knew of it, and finds the removed surfaces.
BaselineComparison compare_with_baseline(std::span<SurveyRow> rows, const Baseline& baseline);

// The note of removed.csv for an ambiguous move, or empty.
std::string move_note(const RemovedSurface& removed);

// Whether so few identifiers are shared (under 10 % of all) that the
// baseline may be of another archive.
bool baseline_looks_foreign(const BaselineComparison& comparison);

}  // namespace tarnvale::workbench
