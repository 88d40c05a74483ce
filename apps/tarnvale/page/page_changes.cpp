/*
 * Picks the surveyed surfaces that go in the page's changed section, and builds the baseline
 * object the page reads: change names by identifier and moved surfaces' old identifiers.
 */
#include "page/page_changes.hpp"

#include "tarnvale/workbench/output/hex_id.hpp"

namespace tarnvale::workbench {

bool changed_since_baseline(const SurveyRow& row) {
  return row.change == SurfaceChange::New || row.change == SurfaceChange::Picture;
}

Json page_baseline_json(std::span<const SurveyRow> rows, const PageBaseline& baseline) {
  Json changes = Json::object();
  for (const SurveyRow& row : rows) {
    // A Flags change is named for the page, but its card stays in its category section. A row
    // without a change compares unequal to every value here and is left out.
    if (changed_since_baseline(row) || row.change == SurfaceChange::Flags) {
      changes[hex_id(row.did)] = change_name(*row.change);
    }
  }
  Json moved_from = Json::object();
  for (const RemovedSurface& gone : baseline.removed) {
    // A removed surface without moved_to is dropped. A moved one is keyed by its new identifier.
    if (gone.moved_to) moved_from[hex_id(*gone.moved_to)] = hex_id(gone.did);
  }
  return {{"thumbs", baseline.thumbs}, {"changes", std::move(changes)}, {"moved_from", std::move(moved_from)}};
}

}  // namespace tarnvale::workbench
