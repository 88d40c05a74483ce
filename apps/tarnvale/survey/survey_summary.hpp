#pragma once

#include <span>
#include <string>

#include "tarnvale/workbench/baseline/surface_change.hpp"
#include "tarnvale/workbench/overrides/apply_overrides.hpp"
#include "tarnvale/workbench/survey/survey_row.hpp"

namespace tarnvale::workbench {

// The closing lines of a survey on standard error: surfaces surveyed,
// failures, the count per category, the suggestions by the category they
// name, and the elapsed time. A survey of no surface at all ends with a
// warning: the archive is most likely not the one meant.
std::string survey_summary(std::span<const SurveyRow> rows, double seconds);

// The line an override table adds: overrides applied, how many of them agree
// with the heuristic, and how many name no Surface of the archive.
std::string survey_override_line(const OverrideTally& tally);

// The line a baseline adds: how many surfaces are new, changed their picture
// or their flags, were removed (and of those moved), and are the same; then,
// when the two surveys share under 10 % of their identifiers, a warning that
// the baseline may be of another archive.
std::string survey_change_lines(const BaselineComparison& changes);

}  // namespace tarnvale::workbench
