#pragma once

#include <span>
#include <string>

#include "survey_row.hpp"

namespace tarnvale::workbench {

// The closing lines of a survey on standard error: surfaces surveyed,
// failures, the count per category, the suggestions by the category they
// name, and the elapsed time. A survey of no surface at all ends with a
// warning: the archive is most likely not the one meant.
std::string survey_summary(std::span<const SurveyRow> rows, double seconds);

}  // namespace tarnvale::workbench
