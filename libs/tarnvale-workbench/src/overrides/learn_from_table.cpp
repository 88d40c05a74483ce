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

void attach_learned(std::span<SurveyRow> rows, const OverrideTable& table) {
  const Decisions decided = decisions_of(table);
  std::map<std::uint32_t, std::vector<std::uint32_t>> members;  // group -> its surfaces
  for (const SurveyRow& row : rows) {
    if (row.likeness) members[row.likeness->group].push_back(row.did);
  }
  for (SurveyRow& row : rows) {
    if (!row.likeness || row.override_category) continue;
    row.learned = learn_suggestion(row.did, members[row.likeness->group], row.likeness->similar, decided);
  }
}

std::string learned_table(const OverrideTable& table, std::span<const SurveyRow> rows) {
  std::string text;
  for (OverrideColumn column : table.columns()) {
    if (!text.empty()) text += ',';
    text += column_name(column);
  }
  text += table.line_ending();
  for (const SurveyRow& row : rows) {
    if (!row.learned || row.learned->confidence < kLearnedTableConfidence) continue;
    const LearnedSuggestion& learned = *row.learned;
    text += table.format_record(CategoryOverride{
        .did = row.did,
        .category = learned.category,
        .note = fmt::format("learned {:.2f} from {}", learned.confidence, hex_id(learned.from)),
        .line = 0});
  }
  return text;
}

}  // namespace tarnvale::workbench
