#pragma once

#include <span>

#include "tarnvale/workbench/survey/survey_row.hpp"

namespace tarnvale::workbench {

// Gives every decoded row its likeness: the rows with the very same picture
// form a group named by their lowest identifier (rows come in identifier
// order), and each row lists the kSimilarSurfaces surfaces nearest to its
// picture outside its group, nearest first, equal distances by identifier.
// A group is searched once, through its first row, so its members share one
// list. The lists are the same whatever `jobs`, the number of groups
// searched at once. An interrupt leaves the rows partly done; the caller
// looks at interrupted().
void attach_likeness(std::span<SurveyRow> rows, unsigned jobs);

}  // namespace tarnvale::workbench
