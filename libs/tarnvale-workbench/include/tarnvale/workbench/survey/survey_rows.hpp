#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

#include "tarnvale/workbench/baseline/baseline.hpp"
#include "tarnvale/workbench/baseline/surface_change.hpp"
#include "tarnvale/workbench/output/staged_directory.hpp"
#include "tarnvale/workbench/overrides/apply_overrides.hpp"
#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/workbench/survey/survey_row.hpp"
#include "tarnvale/workbench/survey/survey_table.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/material_model.hpp"
#include "tarnvale/dat/override_table.hpp"
#include "tarnvale/workbench/world/surface_totals.hpp"
#include "tarnvale/workbench/world/world_uses.hpp"

namespace tarnvale::workbench {

// What a survey is made of before anything is written: the rows of its
// table and, when it was given them, the world count and the override table
// applied.
struct SurveyResult {
  std::vector<SurveyRow> rows;          // in identifier order
  std::optional<WorldUses> world;       // with a cell archive
  std::vector<SurfaceTotal> totals;     // with a cell archive: the world's use of each surface
  std::optional<OverrideTally> tally;   // with an override table
  std::optional<BaselineComparison> changes;  // with a baseline

  SurveyColumns columns() const {
    return {.use = world.has_value(), .overrides = tally.has_value(), .likeness = true, .change = changes.has_value()};
  }
};

// What a survey reads: the portal archive, and optionally the cell archive
// whose uses weight the rows, the override table applied to them, the
// earlier survey they are compared with and the material model whose
// opinion each row gets.
struct SurveyInputs {
  const DatDatabase& portal;
  const DatDatabase* cell = nullptr;
  const OverrideTable* table = nullptr;
  const Baseline* baseline = nullptr;
  const MaterialModel* model = nullptr;
};

// Every Surface of the portal archive surveyed on `jobs` workers (see
// survey_surfaces; thumbnails written into the staged directory when
// given), its
// groups and look-alikes found (attach_likeness) and the model's opinions
// given (attach_model_opinions), then the world counted and
// each row given its use, then the table applied and what it teaches learned,
// then each row compared with the baseline (compare_with_baseline).
// Progress lines go to err when show_progress. Fails when a thumbnail
// cannot be written or the run is interrupted.
tools::RunResult<SurveyResult> survey_rows(const SurveyInputs& inputs, unsigned jobs,
                                           const StagedDirectory* thumbnails,
                                           std::ostream& err, bool show_progress);

}  // namespace tarnvale::workbench
