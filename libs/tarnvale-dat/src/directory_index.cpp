/*
 * Builds an id-sorted array of directory entries with one entry per id, for lookup by binary
 * search. Where an id occurs more than once, the entry visited last is kept.
 */
#include "tarnvale/dat/directory_index.hpp"

#include <algorithm>
#include <numeric>

namespace tarnvale {

DirectoryIndex::DirectoryIndex(std::vector<DatFileEntry> visited) {
  // Visiting positions sorted by identifier, then by position, so the last
  // position of each identifier's run is the entry to keep.
  std::vector<std::uint32_t> order(visited.size());
  // order starts as visiting positions 0 to n−1.
  std::iota(order.begin(), order.end(), 0u);
  std::ranges::sort(order, [&visited](std::uint32_t a, std::uint32_t b) {
    return visited[a].id != visited[b].id ? visited[a].id < visited[b].id : a < b;
  });
  entries_.reserve(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Visited ids [5, 3, 5] sort to positions 1, 0, 2. Position 1 ends the run for id 3 and
    // position 2 the run for id 5, so those two are kept.
    const bool last_of_run = k + 1 == order.size() || visited[order[k + 1]].id != visited[order[k]].id;
    if (last_of_run) entries_.push_back(visited[order[k]]);
  }
}

const DatFileEntry* DirectoryIndex::find(std::uint32_t id) const {
  const auto it = std::ranges::lower_bound(entries_, id, {}, &DatFileEntry::id);
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

std::span<const DatFileEntry> DirectoryIndex::range(std::uint32_t first, std::uint32_t last) const {
  if (first > last) return {};
  const auto from = std::ranges::lower_bound(entries_, first, {}, &DatFileEntry::id);
  // The range is inclusive of last, and the search starts at from because nothing before it can
  // match.
  const auto to = std::ranges::upper_bound(from, entries_.end(), last, {}, &DatFileEntry::id);
  return {from, to};
}

}  // namespace tarnvale
