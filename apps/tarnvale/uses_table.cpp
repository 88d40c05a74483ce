#include "uses_table.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "parallel_for.hpp"

namespace tarnvale::workbench {

// Every field is a hexadecimal identifier or a number, so no field ever
// needs CSV quoting.

namespace {

// "0x" and `digits` upper-case hexadecimal digits, zero-padded: a world has
// hundreds of thousands of rows, and this is several times cheaper than a
// general formatter.
char* put_hex(char* out, std::uint32_t value, int digits) {
  *out++ = '0';
  *out++ = 'x';
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) *out++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
  return out;
}

// One by_landblock.csv row; at most kLongestRow characters.
constexpr std::size_t kLongestRow = 6 + 1 + 10 + 1 + 20 + 1;
char* put_row(char* out, std::uint16_t landblock, std::uint32_t surface, std::uint64_t refs) {
  out = put_hex(out, landblock, 4);
  *out++ = ',';
  out = put_hex(out, surface, 8);
  *out++ = ',';
  out = std::to_chars(out, out + 20, refs).ptr;
  *out++ = '\n';
  return out;
}

}  // namespace

std::string by_landblock_csv(std::span<const LandblockUses> landblocks, unsigned jobs) {
  constexpr std::size_t kShare = 256;  // landblocks a worker writes at a time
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
      for (const auto& [surface, refs] : landblock.refs) out = put_row(out, landblock.landblock, surface, refs);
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
