#pragma once

#include <span>
#include <string>

#include "tarnvale/workbench/survey/survey_row.hpp"
#include "tarnvale/dat/override_table.hpp"

namespace tarnvale::workbench {

// The table's decisions as the learned rule reads them.
Decisions decisions_of(const OverrideTable& table);

// What the table's decisions teach about the model whose opinions the rows
// carry: each decided row's model category against its decision.
ModelCalibration calibration_of(std::span<const SurveyRow> rows, const Decisions& decided);

// Gives every row the table does not cover its learned suggestion, if any:
// from its group's decided members, else from the decided surfaces among
// its similar ones and, with a model, its prior calibrated by the table
// (learn_suggestion). Rows need their likeness.
void attach_learned(std::span<SurveyRow> rows, const OverrideTable& table);

// "learned 0.93 from 0x08000045", or "learned 0.55 from the model" when no
// decided surface carries it.
std::string learned_note(const LearnedSuggestion& learned);

// overrides.learned.csv: the learned suggestions of at least
// kLearnedTableConfidence as a table in the given table's columns and line
// ending, in identifier order, with "learned 0.93 from 0x08000045" as the
// note where the table has one. A header alone when nothing is learned.
std::string learned_table(const OverrideTable& table, std::span<const SurveyRow> rows);

inline constexpr const char* kLearnedTableFile = "overrides.learned.csv";

}  // namespace tarnvale::workbench
