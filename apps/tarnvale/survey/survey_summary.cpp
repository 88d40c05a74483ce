/*
 * Builds, without printing, the text that closes a survey. It gives totals and per-category counts
 * taken from the rows, the line for an override tally, and the line for a baseline comparison with
 * an optional foreign-baseline warning. Each function returns whole lines, each ending in a
 * newline, for the caller to print.
 */
#include "survey/survey_summary.hpp"

#include <map>

#include <fmt/format.h>

namespace tarnvale::workbench {

namespace {

// "Stone 12, Wood 3" in the categories' own order, or "none".
std::string counts_text(const std::map<SurfaceCategory, std::size_t>& counts) {
  std::string text;
  // std::map iterates in SurfaceCategory order, and the separator goes only before the second and
  // later entries: {Stone: 12, Wood: 3} gives "Stone 12, Wood 3".
  for (const auto& [category, n] : counts) text += fmt::format("{}{} {}", text.empty() ? "" : ", ", category_name(category), n);
  return text.empty() ? "none" : text;
}

}  // namespace

std::string survey_summary(std::span<const SurveyRow> rows, double seconds) {
  std::size_t failed = 0, suggested = 0;
  std::map<SurfaceCategory, std::size_t> categories, suggestions;
  for (const SurveyRow& row : rows) {
    // A row without facts counts only as a failure and enters neither map.
    if (!row.facts) {
      ++failed;
      continue;
    }
    ++categories[row.facts->assessment.category];
    // A row counts as suggested only when its suggestion names a category. Suggestions are tallied
    // under the named category, not under the row's own category.
    if (const auto named = row.facts->assessment.suggestion.category) {
      ++suggestions[*named];
      ++suggested;
    }
  }
  std::string text =
      fmt::format("Surveyed {} surfaces in {:.1f} s\n"
                  "Failed:      {}\n"
                  "Categories:  {}\n"
                  "Suggestions: {} ({})\n",
                  rows.size(), seconds, failed, counts_text(categories), suggested, counts_text(suggestions));
  // With no rows, every count above is 0 or "none", and this warning follows them.
  if (rows.empty()) text += "Warning: the portal archive holds no Surface (no identifier with top byte 0x08)\n";
  return text;
}

std::string survey_override_line(const OverrideTally& tally) {
  return fmt::format("Overrides:   {} applied, {} agree with the heuristic, {} not Surfaces of the archive{}\n",
                     tally.applied, tally.agreeing, tally.not_surfaces,
                     tally.not_surfaces > 0 ? " (tarnvale overrides check lists them)" : "");
}

std::string survey_change_lines(const BaselineComparison& changes) {
  std::string text = fmt::format("Changed since baseline: {} new, {} picture, {} flags, {} removed ({} moved), {} same\n",
                                 changes.new_count, changes.picture_count, changes.flags_count, changes.removed.size(),
                                 changes.moved_count, changes.same_count);
  // Whether to warn is decided by baseline_looks_foreign; the counts printed in the warning are
  // only `changes.shared` and `changes.all`.
  if (baseline_looks_foreign(changes)) {
    text += fmt::format("Warning: the survey and its baseline share only {} of their {} surface identifiers (under "
                        "10 %): the baseline may be of another archive\n",
                        changes.shared, changes.all);
  }
  return text;
}

}  // namespace tarnvale::workbench
