#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "tarnvale/workbench/baseline/baseline.hpp"
#include "tarnvale/workbench/overrides/diagnostic_line.hpp"
#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/override_table.hpp"

namespace tarnvale::workbench {

// One thing a check found on a line of an override table.
struct OverrideFinding {
  std::size_t line = 0;  // 0 for the file as a whole
  Severity severity = Severity::Error;
  std::string message;
};

// Checks a table against a portal archive, for a person after a client
// update and for a renderer's CI. Errors: every problem of the reading; an
// identifier the archive does not hold; one of another kind of record.
// Warnings: an override equal to the heuristic's category (it changes
// nothing); an override of a surface that cannot be decoded (it may still
// be right, but nothing can be compared). The table's surfaces are decoded
// as a survey decodes them, on `jobs` workers, with a progress line on err
// where that is a terminal. Findings are in line order; `archive` names the
// archive in messages.
// With a baseline (the survey before a client update), a line whose surface
// changed its picture since is a warning to review it, and the error of a
// line whose surface is gone says where it moved, if it did (the archive's
// new surfaces are decoded too, to find their pictures).
tools::RunResult<std::vector<OverrideFinding>> check_overrides(const OverrideTableReading& reading,
                                                               const DatDatabase& portal, std::string_view archive,
                                                               unsigned jobs, std::ostream& err,
                                                               const Baseline* baseline = nullptr);

}  // namespace tarnvale::workbench
