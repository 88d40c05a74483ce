#pragma once

#include <span>
#include <string>
#include <vector>

#include "tarnvale/workbench/baseline/surface_change.hpp"

namespace tarnvale::workbench {

// The file a survey with a baseline writes beside its table.
inline constexpr const char* kRemovedFile = "removed.csv";

// The columns of removed.csv, which are also the keys of the removed
// surfaces the Python module returns.
std::vector<std::string> removed_columns();

// A removed surface's cells: its identifier, its picture (empty when it
// failed in the baseline), the surface it moved to (empty when none) and
// the note of an ambiguous move.
std::vector<std::string> removed_cells(const RemovedSurface& removed);

// removed.csv: a header line and one line per removed surface, ascending by
// identifier, identifiers written as in surfaces.csv, lines ending in LF.
std::string removed_csv(std::span<const RemovedSurface> removed);

}  // namespace tarnvale::workbench
