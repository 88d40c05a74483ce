#pragma once

#include <span>
#include <string>

#include "tarnvale/workbench/baseline/surface_change.hpp"
#include "tarnvale/workbench/output/json.hpp"
#include "tarnvale/workbench/survey/survey_row.hpp"

namespace tarnvale::workbench {

// What the contact sheet shows of a survey's baseline: where its
// thumbnails are (relative to the page where possible) and what the update
// changed.
struct PageBaseline {
  std::string thumbs;                       // the baseline's thumbnail directory as the page loads it; empty: none
  std::span<const RemovedSurface> removed;  // for the moved surfaces' old identifiers
};

// The heading of the section that holds the surfaces an update made new or
// changed the picture of, first on the page.
inline constexpr const char* kChangedSection = "Changed since the baseline";

// Whether a surface belongs in that section: new (moved ones included) or
// with another picture.
bool changed_since_baseline(const SurveyRow& row);

// The page's baseline data: {"thumbs": DIR, "changes": {did: change}, for
// the new, picture and flags changes, "moved_from": {did: old did}}.
Json page_baseline_json(std::span<const SurveyRow> rows, const PageBaseline& baseline);

}  // namespace tarnvale::workbench
