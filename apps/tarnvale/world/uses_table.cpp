#include "world/uses_table.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "tarnvale/workbench/runtime/parallel_for.hpp"

namespace tarnvale::workbench {

// Every field is a hexadecimal identifier or a number, so no field ever
// needs CSV quoting.

namespace {

// "0x" and `digits` upper-case hexadecimal digits, zero-padded: several
// times cheaper than a general formatter, for hundreds of thousands of rows.
char* put_hex(char* out, std::uint32_t value, int digits) {
  *out++ = '0';
  *out++ = 'x';
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *out++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
  return out;
}

// One by_landblock.csv row, and its length.
char* put_row(char* out, std::uint16_t landblock, std::uint32_t surface, std::uint64_t refs) {
  out = put_hex(out, landblock, 4);
  *out++ = ',';
  out = put_hex(out, surface, 8);
  *out++ = ',';
  out = std::to_chars(out, out + 20, refs).ptr;
  *out++ = '\n';
  return out;
}

std::size_t row_length(std::uint64_t refs) {
  char digits[20];
  return 6 + 1 + 10 + 1 + static_cast<std::size_t>(std::to_chars(digits, digits + 20, refs).ptr - digits) + 1;
}

}  // namespace

std::string by_landblock_csv(std::span<const LandblockUses> landblocks, unsigned jobs) {
  // A world has hundreds of thousands of rows (megabytes of text): the
  // workers first measure their share of the landblocks, then write it in
  // place, so that the text is built once, at its final size.
  constexpr std::string_view kHeader = "landblock,surface,refs\n";
  constexpr std::size_t kShare = 256;  // landblocks a worker takes at a time
  const std::size_t shares = (landblocks.size() + kShare - 1) / kShare;
  auto share = [&](std::size_t k) { return landblocks.subspan(k * kShare, std::min(kShare, landblocks.size() - k * kShare)); };

  // Where each share's rows begin: its length at k + 1 first, then the sums.
  std::vector<std::size_t> begin(shares + 1, 0);
  parallel_for(shares, jobs, [&](unsigned /*worker*/, std::size_t k) {
    for (const LandblockUses& landblock : share(k)) {
      for (const auto& [surface, refs] : landblock.refs) begin[k + 1] += row_length(refs);
    }
  });
  begin[0] = kHeader.size();
  for (std::size_t k = 0; k < shares; ++k) begin[k + 1] += begin[k];

  std::string text(begin[shares], '\0');
  kHeader.copy(text.data(), kHeader.size());
  parallel_for(shares, jobs, [&](unsigned /*worker*/, std::size_t k) {
    char* out = text.data() + begin[k];
    for (const LandblockUses& landblock : share(k)) {
      for (const auto& [surface, refs] : landblock.refs) out = put_row(out, landblock.landblock, surface, refs);
    }
  });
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
