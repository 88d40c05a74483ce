#pragma once

#include <cstddef>
#include <span>

#include "tarnvale/workbench/survey/survey_row.hpp"
#include "tarnvale/dat/override_table.hpp"

namespace tarnvale::workbench {

// What applying an override table to a survey's rows did.
struct OverrideTally {
  std::size_t applied = 0;       // overrides of a surveyed surface
  std::size_t agreeing = 0;      // of those, the ones that name the heuristic's own category
  std::size_t not_surfaces = 0;  // overrides of identifiers that are no Surface of the archive
};

// Gives every row the table's override for it, if any. An overridden
// surface's suggestion has been dealt with, so it becomes the "none" line
// and names no category; the row's category stays the heuristic's, so that
// the two can be compared.
OverrideTally apply_overrides(std::span<SurveyRow> rows, const OverrideTable& table);

}  // namespace tarnvale::workbench
