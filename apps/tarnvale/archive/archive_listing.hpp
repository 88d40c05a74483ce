#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarnvale/dat/directory_index.hpp"

namespace tarnvale::workbench {

// The entries and stored bytes of the identifiers under one top byte.
struct TopByteTotal {
  std::uint8_t top_byte = 0;
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;  // sizes as the directory stores them (compressed where flagged)
};

// One total per top byte that occurs, ascending.
std::vector<TopByteTotal> top_byte_totals(const DirectoryIndex& entries);

// `tarnvale ls` as text: a header line, then one line per entry in
// identifier order with aligned columns (id, size, compressed yes/no,
// offset of the first block, kind or "-"), a blank line, and the totals
// per top byte with a last line "all".
std::string listing_text(const DirectoryIndex& entries);

// The same as JSON Lines: one object per entry ({"id", "size",
// "compressed", "offset", "kind"}, kind null where unknown), then one per
// top byte ({"top_byte", "entries", "bytes"}) and the total with top_byte
// "all".
std::string listing_jsonl(const DirectoryIndex& entries);

}  // namespace tarnvale::workbench
