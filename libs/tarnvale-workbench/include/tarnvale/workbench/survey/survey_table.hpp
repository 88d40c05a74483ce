#pragma once

#include <span>
#include <string>
#include <vector>

#include "tarnvale/workbench/output/json.hpp"
#include "tarnvale/workbench/survey/survey_row.hpp"

namespace tarnvale::workbench {

// The columns a survey table has beyond the fixed ones.
struct SurveyColumns {
  bool use = false;        // refs, landblocks: the survey counted the world's uses
  bool overrides = false;  // override, final, learned...: the survey was given an override table
  bool likeness = true;    // group, group_size (and similar in JSON): every survey; show only with a table
  bool change = false;     // change: the survey was given a baseline
};

// The survey as a table: the columns of surfaces.csv, which are also the
// keys of surfaces.jsonl. With use counts, refs and landblocks follow; then
// group and group_size; then always picture, the picture's digest (see
// PictureDigest), by which a later survey recognises it; with a baseline,
// change (see SurfaceChange); with an override
// table, override, final and the learned suggestion (learned,
// learned_confidence, learned_from); last, always, the model's category and
// confidence (model, model_confidence), empty when no model was used.
std::vector<std::string> survey_columns(SurveyColumns extra);

// The ten statistics of a surface in column order (mean_r to saturation),
// and the names of their columns.
inline constexpr std::size_t kFirstStatisticColumn = 10;
std::vector<float> statistics(const SurfaceStats& stats);
std::vector<std::string> statistic_columns();

// A row's cells as surfaces.csv writes them: identifiers as 0x and eight
// upper-case digits, the flag word as the report prints it, statistics as
// the shortest text that reads back to the same 32-bit float; empty cells
// for what does not apply (every cell but did and error of a failed row).
std::vector<std::string> csv_cells(const SurveyRow& row, SurveyColumns extra);

// The same row as a JSON object with the same keys, numbers as numbers, the
// flag as a boolean and empty cells as null, plus the means and deviations
// as the arrays mean_rgb and std_rgb, then (with group and group_size) the
// similar surfaces as the array similar of {"did", "distance"} objects, and
// last the model's probabilities as the object model_probabilities (category
// -> probability, in the model's order), null without a model.
Json json_object(const SurveyRow& row, SurveyColumns extra);

// The whole files: a header line and one line per row (CSV), one object per
// line (JSON Lines); line feeds end every line.
std::string survey_csv(std::span<const SurveyRow> rows, SurveyColumns extra);
std::string survey_jsonl(std::span<const SurveyRow> rows, SurveyColumns extra);

}  // namespace tarnvale::workbench
