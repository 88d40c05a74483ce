#include "uses_table.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "parallel_for.hpp"

namespace tarnvale::workbench {

// Every field is a hexadecimal identifier or a number, so no field ever
// needs CSV quoting. A world has hundreds of thousands of rows: their format
// is compiled (FMT_COMPILE) rather than parsed at every row.

std::string by_landblock_csv(std::span<const LandblockUses> landblocks, unsigned jobs) {
  constexpr std::size_t kShare = 256;  // landblocks a worker writes at a time
  constexpr std::size_t kLongestRow = 6 + 1 + 10 + 1 + 20 + 1;
  std::vector<std::string> shares((landblocks.size() + kShare - 1) / kShare);
  parallel_for(shares.size(), jobs, [&](unsigned /*worker*/, std::size_t k) {
    const auto share = landblocks.subspan(k * kShare, std::min(kShare, landblocks.size() - k * kShare));
    std::size_t rows = 0;
    for (const LandblockUses& landblock : share) rows += landblock.refs.size();
    // Sized for the longest rows, written through a plain pointer, cut to
    // what was written.
    std::string& text = shares[k];
    text.resize(rows * kLongestRow);
    char* out = text.data();
    for (const LandblockUses& landblock : share) {
      for (const auto& [surface, refs] : landblock.refs) {
        out = fmt::format_to(out, FMT_COMPILE("0x{:04X},0x{:08X},{}\n"), landblock.landblock, surface, refs);
      }
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
  });
  std::string text = "landblock,surface,refs\n";
  std::size_t size = text.size();
  for (const std::string& share : shares) size += share.size();
  text.reserve(size);
  for (const std::string& share : shares) text += share;
  return text;
}

std::string by_surface_csv(std::span<const SurfaceTotal> totals) {
  std::string text = "surface,refs,landblocks,top_landblock,top_refs\n";
  auto out = std::back_inserter(text);
  for (const SurfaceTotal& t : totals) {
    fmt::format_to(out, "0x{:08X},{},{},0x{:04X},{}\n", t.surface, t.refs, t.landblocks, t.top_landblock, t.top_refs);
  }
  return text;
}

}  // namespace tarnvale::workbench
