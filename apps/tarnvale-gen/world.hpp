#pragma once

#include <cstdint>
#include <vector>

#include "archive_builder.hpp"
#include "broken_geometry.hpp"
#include "damaged_surfaces.hpp"
#include "scale_config.hpp"
#include "suggestion_surfaces.hpp"
#include "surfaces.hpp"

namespace tarnvale_gen {

// A generated pair of archives and what is in them worth knowing.
struct World {
  tarnvale::testing::ArchiveBuilder portal;
  tarnvale::testing::ArchiveBuilder cell;
  std::vector<GeneratedSurface> surfaces{};  // the named surfaces (not the bulk)
  std::vector<SuggestionSurface> suggestions{};
  std::vector<DamagedSurface> damaged{};
  std::vector<SkippedRecord> skipped{};     // what a count over every landblock skips
  std::vector<std::uint16_t> cells_only{};  // landblocks with interior cells and no info record
  std::uint32_t surface_count = 0;          // every Surface record, damaged ones included
  std::uint32_t landblock_count = 0;        // landblocks with an info record or interior cells
  std::uint32_t showcase_surface = 0;       // the largest texture, used by the scanned landblock
  std::uint16_t landblock = 0;              // the landblock worth scanning
};

// Builds the content of both archives, deterministically from the seed.
World generate_world(Scale scale, std::uint64_t seed);

}  // namespace tarnvale_gen
