#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "archive_sink.hpp"
#include "landblocks.hpp"
#include "portal_ids.hpp"
#include "random.hpp"

namespace tarnvale_gen {

// A record that a count of polygon references over the world cannot use
// (it is referenced or listed but does not fetch or unpack), and why:
//   missing-object     a placed object the portal archive does not have
//   truncated-gfx-obj  a placed graphics object whose record ends early
//   missing-part       a part of a placed setup model that the archive lacks
//   truncated-cell     an interior cell whose record ends early
//   truncated-info     a landblock info record that ends early
struct SkippedRecord {
  std::uint32_t id;
  std::string_view reason;
};

// The broken objects written into the portal archive, to be placed.
struct BrokenObjects {
  std::uint32_t missing_object;
  std::uint32_t truncated_gfx_obj;
  std::uint32_t setup_missing_part;  // the setup itself is whole
  std::uint32_t missing_part;
};

// Writes a truncated graphics object and a setup model one of whose parts
// does not exist (its other part is whole and drawn with the given surface).
BrokenObjects add_broken_objects(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids, std::uint32_t surface);

// Damages the planned world: places each broken object on a few landblocks,
// cuts one interior cell and one landblock info record short (on landblocks
// with cells, so their cells still count). The landblock to keep whole is
// left alone. Returns what a count over the whole world will skip.
std::vector<SkippedRecord> plant_broken_geometry(std::vector<LandblockPlan>& plans, const BrokenObjects& broken,
                                                 std::uint16_t keep_whole, Random random);

}  // namespace tarnvale_gen
