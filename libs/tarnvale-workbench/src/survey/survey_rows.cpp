/*
 * Runs a whole survey. Every surface in the portal archive is decoded into rows, and the rows are
 * then enriched in a fixed order: likeness first, then model opinions, world uses, override table
 * results and a baseline comparison. Each optional input adds its step only when present. The
 * baseline comparison runs last, on rows every earlier step has already filled. Interruption is
 * checked between the longer steps.
 */
#include "tarnvale/workbench/survey/survey_rows.hpp"

#include <algorithm>

#include "tarnvale/workbench/model/model_opinions.hpp"
#include "tarnvale/workbench/overrides/learn_from_table.hpp"
#include "tarnvale/workbench/runtime/interrupt.hpp"
#include "tarnvale/workbench/runtime/progress_line.hpp"
#include "tarnvale/workbench/survey/likeness.hpp"
#include "tarnvale/workbench/survey/survey.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale::workbench {

namespace {

// Every row gets a use, 0 for a surface no landblock references. Rows are
// in identifier order, so each total finds its row by binary search; a
// total for a surface the portal archive does not hold has no row.
void attach_uses(std::vector<SurveyRow>& rows, std::span<const SurfaceTotal> totals) {
  // Resetting first gives a row that no total matches an explicit zero use rather than an empty
  // one.
  for (SurveyRow& row : rows) row.use = SurfaceUse{};
  for (const SurfaceTotal& total : totals) {
    // The binary search needs rows sorted by ascending identifier.
    const auto row = std::ranges::lower_bound(rows, total.surface, {}, &SurveyRow::did);
    if (row != rows.end() && row->did == total.surface) row->use = SurfaceUse{total.refs, total.landblocks};
  }
}

}  // namespace

// Returns the surface decoding's error, or the interruption error, instead of any rows.
tools::RunResult<SurveyResult> survey_rows(const SurveyInputs& inputs, unsigned jobs,
                                           const StagedDirectory* thumbnails,
                                           std::ostream& err, bool show_progress) {
  SurveyResult result;
  {
    // The identifier list and its progress line live only inside these braces, ending before the
    // later steps begin.
    const std::vector<std::uint32_t> ids = surface_ids(inputs.portal);
    ProgressLine progress(err, show_progress, "surfaces", ids.size());
    result.rows = TRY(survey_surfaces(inputs.portal, ids, jobs, thumbnails, progress));
  }
  attach_likeness(result.rows, jobs);
  // A stop request ends the run here with interrupted_error instead of going on to the next step.
  if (interrupted()) return std::unexpected(interrupted_error());
  if (inputs.model) attach_model_opinions(result.rows, *inputs.model, jobs);
  if (interrupted()) return std::unexpected(interrupted_error());
  if (inputs.cell) {
    const std::vector<std::uint16_t> landblocks = world_landblocks(*inputs.cell);
    ProgressLine progress(err, show_progress, "landblocks", landblocks.size());
    result.world = TRY(count_world_uses(inputs.portal, *inputs.cell, landblocks, jobs, progress));
    // Totals are summed from the per-landblock counts just stored, then matched to rows by
    // identifier.
    result.totals = surface_totals(result.world->landblocks);
    attach_uses(result.rows, result.totals);
  }
  if (inputs.table) {
    result.tally = apply_overrides(result.rows, *inputs.table);
    attach_learned(result.rows, *inputs.table);
  }
  if (inputs.baseline) result.changes = compare_with_baseline(result.rows, *inputs.baseline);
  return result;
}

}  // namespace tarnvale::workbench
