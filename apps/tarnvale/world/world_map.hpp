#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarnvale/workbench/output/rgba_image.hpp"
#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/workbench/world/world_uses.hpp"

namespace tarnvale::workbench {

// The world is a grid of 256 x 256 landblocks: landblock 0xXXYY stands in
// column XX, counted from the west, and row YY, counted from the south.
inline constexpr std::size_t kWorldSide = 256;
inline constexpr std::size_t kLandblockCount = kWorldSide * kWorldSide;
// A map draws every landblock as a square of this many pixels a side.
inline constexpr std::uint32_t kMapPixelsPerLandblock = 4;
inline constexpr std::uint32_t kWorldMapSide = kWorldSide * kMapPixelsPerLandblock;

// A landblock the cell archive holds but that has no references to draw.
inline constexpr std::array<std::uint8_t, 4> kEmptyLandblockColour = {32, 32, 32, 255};

// What a map pictures, indexed by landblock number: whether the cell
// archive holds the landblock, and its references.
struct WorldCounts {
  std::vector<bool> held = std::vector<bool>(kLandblockCount);
  std::vector<std::uint64_t> refs = std::vector<std::uint64_t>(kLandblockCount);
};

// The counts of the held landblocks: every surface's references summed per
// landblock, or only those of one surface.
WorldCounts world_counts(std::span<const std::uint16_t> held, std::span<const LandblockUses> landblocks,
                         std::optional<std::uint32_t> surface = std::nullopt);

// The top of a map's scale: the largest count and the lowest landblock
// that has it (refs 0 when nothing is referenced).
struct LargestCount {
  std::uint64_t refs = 0;
  std::uint16_t landblock = 0;
};
LargestCount largest_count(const WorldCounts& counts);

// "largest total N references in landblock 0xXXXX", or "no references".
std::string largest_count_text(const LargestCount& largest);

// Where a count falls on the colour map, 0 to 255: log(1 + refs) against
// log(1 + largest), so that a landblock with a handful of references still
// shows beside one with thousands.
std::size_t colour_index(std::uint64_t refs, std::uint64_t largest);

// One landblock's colour: transparent when the archive does not hold it,
// kEmptyLandblockColour without references, else viridis at its index.
std::array<std::uint8_t, 4> landblock_colour(bool held, std::uint64_t refs, std::uint64_t largest);

// The map: kWorldMapSide pixels a side, west on the left, south at the bottom.
RgbaImage draw_world_map(const WorldCounts& counts);

// The map written as a PNG file; fails as write_png does.
tools::RunResult<void> write_world_map(const std::filesystem::path& path, const WorldCounts& counts);

}  // namespace tarnvale::workbench
