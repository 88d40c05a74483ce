#include "tarnvale/workbench/overrides/carried_table.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

namespace tarnvale::workbench {

namespace {

const RemovedSurface* removal_of(std::span<const RemovedSurface> removed, std::uint32_t did) {
  const auto it = std::ranges::lower_bound(removed, did, {}, &RemovedSurface::did);
  return it != removed.end() && it->did == did ? &*it : nullptr;
}

// The override re-pointed at the surface its own moved to.
CategoryOverride moved(const CategoryOverride& entry, std::uint32_t to) {
  CategoryOverride carried = entry;
  carried.did = to;
  const std::string from = fmt::format("moved from 0x{:08X}", entry.did);
  carried.note = entry.note.empty() ? from : fmt::format("{}; {}", entry.note, from);
  return carried;
}

// format_record ends a record with the table's line ending; a carried line
// keeps its own.
std::string record_text(const OverrideTable& table, const CategoryOverride& entry) {
  std::string text = table.format_record(entry);
  text.resize(text.size() - table.line_ending().size());
  return text;
}

}  // namespace

std::string carried_table(const OverrideTable& table, std::span<const RemovedSurface> removed) {
  std::set<std::uint32_t> taken;  // identifiers that a moved line may no longer take
  for (const CategoryOverride& entry : table.entries()) taken.insert(entry.did);
  std::string text;
  for (const OverrideTableLine& line : table.lines()) {
    const RemovedSurface* gone = line.entry ? removal_of(removed, table.entries()[*line.entry].did) : nullptr;
    if (!gone) {
      text += line.text + line.ending;
    } else if (gone->moved_to && taken.insert(*gone->moved_to).second) {
      text += record_text(table, moved(table.entries()[*line.entry], *gone->moved_to)) + line.ending;
    }
  }
  return text;
}

}  // namespace tarnvale::workbench
