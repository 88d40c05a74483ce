/*
 * Draws the landblock map. world_counts fills per-landblock held flags and reference counts, for
 * all surfaces or just one. largest_count finds the top of the scale, and colour_index with
 * landblock_colour place each count on viridis along a log scale. draw_world_map paints each
 * landblock as a square with north at the top, and write_world_map passes those pixels to
 * write_png.
 */
#include "world/world_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "tarnvale/workbench/output/png_encode.hpp"
#include "world/viridis.hpp"

namespace tarnvale::workbench {

namespace {

// With no surface, all the landblock's references are summed. With one, a binary search finds its
// pair, which relies on the pairs being ascending by surface. A surface that is not present counts
// 0.
std::uint64_t refs_in(const LandblockUses& landblock, std::optional<std::uint32_t> surface) {
  if (!surface) {
    std::uint64_t sum = 0;
    for (const auto& [id, refs] : landblock.refs) sum += refs;
    return sum;
  }
  // The pairs are ascending by surface.
  const auto at = std::ranges::lower_bound(landblock.refs, *surface, {}, &std::pair<std::uint32_t, std::uint64_t>::first);
  return at != landblock.refs.end() && at->first == *surface ? at->second : 0;
}

}  // namespace

WorldCounts world_counts(std::span<const std::uint16_t> held, std::span<const LandblockUses> landblocks,
                         std::optional<std::uint32_t> surface) {
  WorldCounts counts;
  // A landblock that is only in `held` keeps 0 references, so it is drawn in
  // kEmptyLandblockColour.
  for (std::uint16_t landblock : held) counts.held[landblock] = true;
  for (const LandblockUses& landblock : landblocks) {
    // A counted landblock has records, so it is held whatever list was given.
    counts.held[landblock.landblock] = true;
    // The count is assigned, not added, so a landblock listed twice keeps the later entry's count.
    counts.refs[landblock.landblock] = refs_in(landblock, surface);
  }
  return counts;
}

LargestCount largest_count(const WorldCounts& counts) {
  // Starting at refs 0 means that all-zero counts give {0, landblock 0}.
  LargestCount largest;
  for (std::size_t landblock = 0; landblock < kLandblockCount; ++landblock) {
    // Strictly more: on a tie the lower landblock stays.
    if (counts.refs[landblock] > largest.refs) largest = {counts.refs[landblock], static_cast<std::uint16_t>(landblock)};
  }
  return largest;
}

std::string largest_count_text(const LargestCount& largest) {
  if (largest.refs == 0) return "no references";
  return fmt::format("largest total {} references in landblock 0x{:04X}", largest.refs, largest.landblock);
}

std::size_t colour_index(std::uint64_t refs, std::uint64_t largest) {
  if (refs == 0 || largest == 0) return 0;
  // The log1p ratio puts refs == largest at 1.0 (index 255). With largest 1000, a single reference
  // gives ln 2 / ln 1001 ≈ 0.100, and 0.100 * 255 rounds to index 26.
  const double scaled = std::log1p(static_cast<double>(refs)) / std::log1p(static_cast<double>(largest));
  // The clamp caps a count above `largest` at index 255.
  return static_cast<std::size_t>(std::lround(std::clamp(scaled, 0.0, 1.0) * 255.0));
}

std::array<std::uint8_t, 4> landblock_colour(bool held, std::uint64_t refs, std::uint64_t largest) {
  if (!held) return {0, 0, 0, 0};
  // A held landblock without references gets the fixed grey, never viridis entry 0, so it stays
  // distinct from a landblock with few references.
  if (refs == 0) return kEmptyLandblockColour;
  const Rgb8& c = kViridis[colour_index(refs, largest)];
  return {c[0], c[1], c[2], 255};
}

RgbaImage draw_world_map(const WorldCounts& counts) {
  // The scale's top is found once and shared by every landblock's colour.
  const std::uint64_t largest = largest_count(counts).refs;
  std::vector<std::array<std::uint8_t, 4>> colours(kLandblockCount);
  for (std::size_t landblock = 0; landblock < kLandblockCount; ++landblock) {
    colours[landblock] = landblock_colour(counts.held[landblock], counts.refs[landblock], largest);
  }

  RgbaImage image{kWorldMapSide, kWorldMapSide, std::vector<std::uint8_t>(std::size_t{kWorldMapSide} * kWorldMapSide * 4)};
  const std::size_t row_bytes = std::size_t{kWorldMapSide} * 4;
  for (std::size_t row = 0; row < kWorldSide; ++row) {
    // Pixel rows run top to bottom, landblock rows from the south: the
    // first pixel row is landblock row 0xFF.
    const std::size_t y = kWorldSide - 1 - row;
    // Landblock row `row` starts kMapPixelsPerLandblock pixel lines down for every row above it.
    std::uint8_t* first_line = image.pixels.data() + row * kMapPixelsPerLandblock * row_bytes;
    for (std::size_t x = 0; x < kWorldSide; ++x) {
      // The landblock number is 0xXXYY, so column 0x12 in row 0x34 reads entry 0x1234.
      const auto& colour = colours[x << 8 | y];
      for (std::size_t p = 0; p < kMapPixelsPerLandblock; ++p) {
        std::memcpy(first_line + (x * kMapPixelsPerLandblock + p) * 4, colour.data(), 4);
      }
    }
    // The square's other pixel rows repeat its first.
    for (std::size_t line = 1; line < kMapPixelsPerLandblock; ++line) {
      // The whole painted line is copied to the square's remaining pixel lines, instead of each
      // pixel being written again.
      std::memcpy(first_line + line * row_bytes, first_line, row_bytes);
    }
  }
  return image;
}

tools::RunResult<void> write_world_map(const std::filesystem::path& path, const WorldCounts& counts) {
  const RgbaImage map = draw_world_map(counts);
  return write_png(path, map.pixels, map.width, map.height);
}

}  // namespace tarnvale::workbench
