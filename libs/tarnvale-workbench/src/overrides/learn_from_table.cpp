/*
 * Learns category suggestions for surveyed rows from the decisions in an override table.
 * decisions_of maps each identifier to its chosen category. calibration_of pairs each decided
 * row's model category with that decision. attach_learned then asks learn_suggestion about each
 * row that has no override but has a likeness group, passing the group's members, the row's
 * similar surfaces, the decisions and a calibrated model prior. learned_table writes the confident
 * results as records in the table's own columns and line ending.
 */
#include "tarnvale/workbench/overrides/learn_from_table.hpp"

#include <map>
#include <vector>

#include <fmt/format.h>

#include "tarnvale/workbench/output/hex_id.hpp"

namespace tarnvale::workbench {

Decisions decisions_of(const OverrideTable& table) {
  Decisions decided;
  for (const CategoryOverride& entry : table.entries()) decided.emplace(entry.did, entry.category);
  return decided;
}

ModelCalibration calibration_of(std::span<const SurveyRow> rows, const Decisions& decided) {
  ModelCalibration calibration;
  for (const SurveyRow& row : rows) {
    const auto decision = decided.find(row.did);
    if (row.model && decision != decided.end()) calibration.add(row.model->category, decision->second);
  }
  return calibration;
}

void attach_learned(std::span<SurveyRow> rows, const OverrideTable& table) {
  const Decisions decided = decisions_of(table);
  const ModelCalibration calibration = calibration_of(rows, decided);
  // The groups are filled from every row before any suggestion is made, so each lookup sees its
  // whole group.
  std::map<std::uint32_t, std::vector<std::uint32_t>> members;  // group -> its surfaces
  for (const SurveyRow& row : rows) {
    if (row.likeness) members[row.likeness->group].push_back(row.did);
  }
  for (SurveyRow& row : rows) {
    // Rows that are already overridden or have no likeness group keep whatever learned value they
    // had.
    if (!row.likeness || row.override_category) continue;
    const std::optional<ModelPrior> prior =
        row.model ? std::optional(calibration.calibrate(row.model->probabilities)) : std::nullopt;
    row.learned = learn_suggestion(row.did, members[row.likeness->group], row.likeness->similar, decided,
                                   prior ? &*prior : nullptr);
  }
}

std::string learned_note(const LearnedSuggestion& learned) {
  if (!learned.from) return fmt::format("learned {:.2f} from the model", learned.confidence);
  return fmt::format("learned {:.2f} from {}", learned.confidence, hex_id(*learned.from));
}

std::string learned_table(const OverrideTable& table, std::span<const SurveyRow> rows) {
  std::string text;
  for (OverrideColumn column : table.columns()) {
    if (!text.empty()) text += ',';
    text += column_name(column);
  }
  text += table.line_ending();
  for (const SurveyRow& row : rows) {
    // Suggestions below kLearnedTableConfidence are left out, so the result can be the header line
    // alone.
    if (!row.learned || row.learned->confidence < kLearnedTableConfidence) continue;
    const LearnedSuggestion& learned = *row.learned;
    text += table.format_record(CategoryOverride{
        .did = row.did,
        .category = learned.category,
        .note = learned_note(learned),
        .line = 0});
  }
  return text;
}

}  // namespace tarnvale::workbench
