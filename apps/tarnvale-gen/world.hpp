#pragma once

#include <cstdint>
#include <vector>

#include "archive_layout.hpp"
#include "archive_sink.hpp"
#include "broken_geometry.hpp"
#include "damaged_surfaces.hpp"
#include "portal_ids.hpp"
#include "random.hpp"
#include "scale_config.hpp"
#include "suggestion_surfaces.hpp"
#include "surfaces.hpp"

namespace tarnvale_gen {

// A generated pair of archives, where their records go, and what is in them
// worth knowing.
struct World {
  tarnvale::testing::ArchiveSink& portal;
  tarnvale::testing::ArchiveSink& cell;
  std::vector<GeneratedSurface> surfaces{};  // the named surfaces (not the bulk)
  std::vector<SuggestionSurface> suggestions{};
  std::vector<DamagedSurface> damaged{};
  std::vector<SkippedRecord> skipped{};     // what a count over every landblock skips
  std::vector<std::uint16_t> cells_only{};  // landblocks with interior cells and no info record
  std::vector<std::vector<std::uint32_t>> shared{};  // surfaces that use one SurfaceTexture, in groups
  std::uint32_t surface_count = 0;          // every Surface record, damaged ones included
  std::uint32_t landblock_count = 0;        // landblocks with an info record or interior cells
  std::uint32_t showcase_surface = 0;       // the largest texture, used by the scanned landblock
  std::uint16_t landblock = 0;              // the landblock worth scanning
};

// Builds the content of both archives into portal and cell, deterministically
// from the seed.
World generate_world(Scale scale, std::uint64_t seed, tarnvale::testing::ArchiveSink& portal,
                     tarnvale::testing::ArchiveSink& cell);

// How a world's archives are laid out: blocks sized for the scale and
// scattered by the seed, so that chains jump around as in a client's.
tarnvale::testing::ArchiveOptions portal_options(const ScaleConfig& config, std::uint64_t seed);
tarnvale::testing::ArchiveOptions cell_options(const ScaleConfig& config, std::uint64_t seed);

// Whether the geometry gets the deliberate damage of the generated pairs.
enum class Damage { None, Planted };

// Places the surfaces already written across the world: the pool of objects
// that use them (the first ones world.showcase_surface), the landblocks of
// the scale with their cells, and the world map under them.
void place_surfaces(World& world, IdAllocator& ids, const ScaleConfig& config,
                    const std::vector<std::uint32_t>& surface_ids, const Random& random, Damage damage);

}  // namespace tarnvale_gen
