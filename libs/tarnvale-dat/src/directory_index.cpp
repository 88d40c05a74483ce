#include "tarnvale/dat/directory_index.hpp"

#include <algorithm>

namespace tarnvale {

DirectoryIndex::DirectoryIndex(std::vector<DatFileEntry> visited) : entries_(std::move(visited)) {
  const auto by_id = [](const DatFileEntry& a, const DatFileEntry& b) { return a.id < b.id; };
  // Stable, so equal identifiers stay in visiting order and the last of each run is the one to keep.
  std::stable_sort(entries_.begin(), entries_.end(), by_id);
  auto kept = entries_.begin();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    const bool last_of_run = std::next(it) == entries_.end() || std::next(it)->id != it->id;
    if (last_of_run) *kept++ = *it;
  }
  entries_.erase(kept, entries_.end());
  entries_.shrink_to_fit();
}

const DatFileEntry* DirectoryIndex::find(std::uint32_t id) const {
  const auto it = std::ranges::lower_bound(entries_, id, {}, &DatFileEntry::id);
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

std::span<const DatFileEntry> DirectoryIndex::range(std::uint32_t first, std::uint32_t last) const {
  if (first > last) return {};
  const auto from = std::ranges::lower_bound(entries_, first, {}, &DatFileEntry::id);
  const auto to = std::ranges::upper_bound(from, entries_.end(), last, {}, &DatFileEntry::id);
  return {from, to};
}

}  // namespace tarnvale
