/*
 * Compares a survey's rows with a baseline read from an earlier survey. compare_with_baseline
 * looks each row up in the baseline, classifies it with surface_change, writes that class back
 * into the row and counts it. removed_surfaces then lists the baseline surfaces that no row holds,
 * pairing each with a new row of the same picture. The totals let baseline_looks_foreign judge
 * whether the baseline shares too few identifiers with this survey.
 */
#include "tarnvale/workbench/baseline/surface_change.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "tarnvale/workbench/survey/survey_row.hpp"

namespace tarnvale::workbench {

namespace {

// What the error of a failed row adds: what the baseline knew of it.
std::string_view baseline_state(const BaselineSurface* before) {
  if (!before) return "not in the baseline";
  return before->picture ? "decoded in the baseline" : "failed in the baseline too";
}

bool flags_differ(const SurfaceFacts& now, const BaselineSurface& before) {
  return now.surface_type != before.surface_type || now.solid != before.solid || now.texture != before.texture;
}

// The new surfaces by picture: the candidates a removed surface may have moved to.
std::map<PictureDigest, std::vector<std::uint32_t>> new_pictures(const Baseline& baseline,
                                                                 std::span<const SurveyRow> rows) {
  std::map<PictureDigest, std::vector<std::uint32_t>> pictures;
  for (const SurveyRow& row : rows) {
    // Only decoded rows the baseline lacks are candidates, since a row already in the baseline
    // cannot be where a removed surface went.
    if (row.facts && !baseline.find(row.did)) pictures[row.facts->digest].push_back(row.did);
  }
  return pictures;
}

}  // namespace

std::string_view change_name(SurfaceChange change) {
  switch (change) {
    case SurfaceChange::Failed: return "failed";
    case SurfaceChange::New: return "new";
    case SurfaceChange::Picture: return "picture";
    case SurfaceChange::Flags: return "flags";
    case SurfaceChange::Same: return "same";
  }
  return "";
}

SurfaceChange surface_change(const SurveyRow& row, const BaselineSurface* before) {
  // The order of the checks decides the class: a failed decode wins, then absence from the
  // baseline, then a changed picture; flags are compared only when the pictures agree.
  if (!row.facts) return SurfaceChange::Failed;
  if (!before) return SurfaceChange::New;
  // A baseline surface with no picture compares unequal to any digest here, so one that decodes
  // now after failing before counts as Picture.
  if (before->picture != row.facts->digest) return SurfaceChange::Picture;
  if (flags_differ(*row.facts, *before)) return SurfaceChange::Flags;
  return SurfaceChange::Same;
}

std::vector<RemovedSurface> removed_surfaces(const Baseline& baseline, std::span<const std::uint32_t> now_held,
                                             std::span<const SurveyRow> pictured) {
  const auto pictures = new_pictures(baseline, pictured);
  std::vector<RemovedSurface> removed;
  for (const BaselineSurface& before : baseline.surfaces()) {
    // binary_search needs now_held sorted, and held is filled in row order, so this rests on the
    // rows arriving sorted by identifier.
    if (std::ranges::binary_search(now_held, before.did)) continue;
    RemovedSurface gone{.did = before.did, .picture = before.picture, .moved_to = {}, .candidates = 0};
    if (const auto it = before.picture ? pictures.find(*before.picture) : pictures.end(); it != pictures.end()) {
      gone.moved_to = it->second.front();  // rows come in identifier order
      gone.candidates = it->second.size();
    }
    removed.push_back(gone);
  }
  return removed;
}

BaselineComparison compare_with_baseline(std::span<SurveyRow> rows, const Baseline& baseline) {
  BaselineComparison comparison;
  std::vector<std::uint32_t> held;
  held.reserve(rows.size());
  for (SurveyRow& row : rows) {
    held.push_back(row.did);
    const BaselineSurface* before = baseline.find(row.did);
    comparison.shared += before != nullptr;
    const SurfaceChange change = surface_change(row, before);
    row.change = change;
    switch (change) {
      case SurfaceChange::Failed:
        ++comparison.failed_count;
        row.error += fmt::format(" ({})", baseline_state(before));
        break;
      case SurfaceChange::New: ++comparison.new_count; break;
      case SurfaceChange::Picture: ++comparison.picture_count; break;
      case SurfaceChange::Flags: ++comparison.flags_count; break;
      case SurfaceChange::Same: ++comparison.same_count; break;
    }
  }
  comparison.removed = removed_surfaces(baseline, held, rows);
  comparison.moved_count = static_cast<std::size_t>(std::ranges::count_if(
      comparison.removed, [](const RemovedSurface& r) { return r.moved_to.has_value(); }));
  // all counts the union of identifiers: 100 rows and 80 baseline surfaces with 70 in common give
  // 110.
  comparison.all = rows.size() + baseline.surfaces().size() - comparison.shared;
  return comparison;
}

std::string move_note(const RemovedSurface& removed) {
  // A single candidate needs no note; the note only warns that moved_to was one choice among
  // several.
  if (removed.candidates < 2) return "";
  return fmt::format("one of {} new surfaces with this picture", removed.candidates);
}

bool baseline_looks_foreign(const BaselineComparison& comparison) {
  // This holds when fewer than one identifier in ten is shared. With all = 110, shared 10 gives
  // 100 < 110, which is foreign; shared 11 gives 110, which is not.
  return comparison.all > 0 && comparison.shared * 10 < comparison.all;
}

}  // namespace tarnvale::workbench
