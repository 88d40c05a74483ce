#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tarnvale/dat/dat_file_entry.hpp"

namespace tarnvale {

// An archive's directory as one array sorted by identifier: a lookup is a
// binary search, a range of identifiers (a landblock's cells) is found
// without a pass over every entry, and loading costs one allocation instead
// of one per entry.
class DirectoryIndex {
 public:
  DirectoryIndex() = default;
  // From the entries in the order the directory walk met them; where an
  // identifier occurs more than once, the entry met last wins.
  explicit DirectoryIndex(std::vector<DatFileEntry> visited);

  const DatFileEntry* find(std::uint32_t id) const;
  // The entries with first <= id <= last, ascending.
  std::span<const DatFileEntry> range(std::uint32_t first, std::uint32_t last) const;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<DatFileEntry> entries_;
};

}  // namespace tarnvale
