#pragma once

#include <span>
#include <string>

#include "tarnvale/workbench/survey/survey_row.hpp"
#include "tarnvale/dat/override_table.hpp"

namespace tarnvale::workbench {

// The file name of the draft every survey writes beside its table.
inline constexpr const char* kOverridesDraftFile = "overrides.draft.csv";

// The override table with the survey's advice added, for a person to review:
// the table's lines unchanged and in their order (comments too), then one
// record per surface that has a suggestion and no override, in identifier
// order, with the suggested category and the suggestion as its note. The
// records follow the table's own header (its column order, no note where it
// has no note column, its line ending) and start on a line of their own, so
// that the draft reads back as a table. Without a table given, pass
// OverrideTable::empty().
std::string overrides_draft(const OverrideTable& table, std::span<const SurveyRow> rows);

}  // namespace tarnvale::workbench
