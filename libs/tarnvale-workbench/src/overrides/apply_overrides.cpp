#include "tarnvale/workbench/overrides/apply_overrides.hpp"

namespace tarnvale::workbench {

OverrideTally apply_overrides(std::span<SurveyRow> rows, const OverrideTable& table) {
  OverrideTally tally;
  for (SurveyRow& row : rows) {
    const CategoryOverride* entry = table.find(row.did);
    if (!entry) continue;
    row.override_category = entry->category;
    ++tally.applied;
    if (!row.facts) continue;
    row.facts->assessment.suggestion = kNoSuggestion;
    if (category_name(row.facts->assessment.category) == entry->category) ++tally.agreeing;
  }
  // A table names each identifier once, so every override not applied names
  // something other than a surveyed Surface.
  tally.not_surfaces = table.entries().size() - tally.applied;
  return tally;
}

}  // namespace tarnvale::workbench
