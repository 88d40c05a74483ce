/*
 * Appends a suggested override record after the table's own text, which is left unchanged. A
 * record is added for each decoded row that has no override yet and whose assessment suggests a
 * category.
 */
#include "tarnvale/workbench/overrides/overrides_draft.hpp"

namespace tarnvale::workbench {

std::string overrides_draft(const OverrideTable& table, std::span<const SurveyRow> rows) {
  std::string draft = table.text();
  // When the last line has no ending, the table's line ending is added so that the first new
  // record starts on its own line.
  if (!table.lines().empty() && table.lines().back().ending.empty()) draft += table.line_ending();
  for (const SurveyRow& row : rows) {
    if (!row.facts || row.override_category) continue;
    const OverrideSuggestion& suggestion = row.facts->assessment.suggestion;
    if (!suggestion.category) continue;
    draft += table.format_record(CategoryOverride{.did = row.did,
                                                  .category = std::string(category_name(*suggestion.category)),
                                                  .note = std::string(suggestion.text),
                                                  .line = 0});
  }
  return draft;
}

}  // namespace tarnvale::workbench
