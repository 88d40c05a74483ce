/*
 * Writes removed surfaces as CSV: a header of the four column names, then one row per surface
 * holding its identifier, picture digest, possible new identifier and note, with an empty cell for
 * a missing picture or move.
 */
#include "tarnvale/workbench/baseline/removed_table.hpp"

#include "tarnvale/workbench/output/csv.hpp"
#include "tarnvale/workbench/output/hex_id.hpp"

namespace tarnvale::workbench {

std::vector<std::string> removed_columns() { return {"did", "picture", "moved_to", "note"}; }

std::vector<std::string> removed_cells(const RemovedSurface& removed) {
  return {hex_id(removed.did), removed.picture ? to_string(*removed.picture) : "",
          removed.moved_to ? hex_id(*removed.moved_to) : "", move_note(removed)};
}

std::string removed_csv(std::span<const RemovedSurface> removed) {
  std::string text = csv_line(removed_columns());
  for (const RemovedSurface& surface : removed) text += csv_line(removed_cells(surface));
  return text;
}

}  // namespace tarnvale::workbench
