#pragma once

#include <span>
#include <string>

#include "tarnvale/dat/override_table.hpp"
#include "tarnvale/workbench/baseline/surface_change.hpp"

namespace tarnvale::workbench {

// The file a survey with a baseline and an override table writes.
inline constexpr const char* kCarriedTableFile = "overrides.carried.csv";

// The override table carried across a client update: the line of a surface
// that moved now names the surface it moved to (the lowest, when the move is
// ambiguous), with "moved from 0x..." added to its note when the table has
// a note column; the line of a removed surface that did not move is left
// out; every other line stays as it was, in its order and with its line
// ending. A moved line is left out too when its new identifier already has a
// line (the table's own line wins) or an earlier moved line took it, so that
// the result never overrides a surface twice.
std::string carried_table(const OverrideTable& table, std::span<const RemovedSurface> removed);

}  // namespace tarnvale::workbench
