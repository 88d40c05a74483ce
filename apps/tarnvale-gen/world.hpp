#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_builder.hpp"
#include "surfaces.hpp"

namespace tarnvale_gen {

enum class Scale { Small, Large };

// A generated pair of archives and what is in them worth knowing.
struct World {
  tarnvale::testing::ArchiveBuilder portal;
  tarnvale::testing::ArchiveBuilder cell;
  std::vector<GeneratedSurface> surfaces;  // the named surfaces (not the filler)
  std::uint32_t showcase_surface = 0;      // the largest texture, used by the scanned landblock
  std::uint16_t landblock = 0;             // the landblock worth scanning
};

// Builds the content of both archives, deterministically from the seed.
World generate_world(Scale scale, std::uint64_t seed);

// The manifest: one line per named surface, then the showcase surface and
// the landblock, as plain text for people and scripts.
std::string manifest_text(const World& world);

}  // namespace tarnvale_gen
