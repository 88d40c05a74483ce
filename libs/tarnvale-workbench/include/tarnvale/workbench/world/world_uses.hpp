#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <utility>
#include <vector>

#include "tarnvale/workbench/runtime/progress_line.hpp"
#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/dat/dat_database.hpp"

namespace tarnvale::workbench {

// The polygon references of one landblock: (surface, refs) ascending by
// surface, refs never 0.
struct LandblockUses {
  std::uint16_t landblock = 0;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> refs;
};

// The world count: every landblock scanned, ascending, and the records
// that could not be fetched or unpacked on the way, ascending.
struct WorldUses {
  std::vector<LandblockUses> landblocks;
  std::vector<std::uint32_t> skipped;
  // The distinct graphics objects and setup models (parts included) that
  // the cell archive led the count to, and how many of them the portal
  // archive does not hold at all: many of those mean archives of two
  // different client versions.
  std::size_t portal_records = 0;
  std::size_t portal_absent = 0;
};

// The landblocks of the cell archive: every L that has its landblock info
// (L << 16 | 0xFFFE) or at least one interior cell (0x0001 to 0xFFFD), in
// ascending order. The terrain record alone (0xFFFF) holds no geometry.
std::vector<std::uint16_t> world_landblocks(const DatDatabase& cell);

// Every L for which the cell archive has any record at all, its terrain
// (0xFFFF) included, in ascending order: the world's shape, of which the
// landblocks above are the part with geometry.
std::vector<std::uint16_t> held_landblocks(const DatDatabase& cell);

// Counts every given landblock by the rules of the single-landblock scan,
// on `jobs` workers. Each worker has its own counter, so every graphics
// object and setup model is read at most once per worker; the results are
// stored by index, so nothing depends on how the landblocks were shared out.
// Fails only when the run is interrupted.
tools::RunResult<WorldUses> count_world_uses(const DatDatabase& portal, const DatDatabase& cell, std::span<const std::uint16_t> landblocks,
                           unsigned jobs, ProgressLine& progress);

// Every landblock of the cell archive, with a progress line on err when it
// is a terminal.
tools::RunResult<WorldUses> count_world_uses(const DatDatabase& portal, const DatDatabase& cell, unsigned jobs, std::ostream& err);

}  // namespace tarnvale::workbench
