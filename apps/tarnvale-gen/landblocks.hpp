#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "archive_sink.hpp"

namespace tarnvale_gen {

// One interior cell: the surfaces its walls use and the objects standing in it.
struct CellPlan {
  std::vector<std::uint32_t> surfaces{};  // Surface ids; a cell stores their low 16 bits
  std::vector<std::uint32_t> static_objects{};
};

// A building on the landblock, and the interior cell its door leads to if
// it has an interior.
struct BuildingPlan {
  std::uint32_t model = 0;
  std::optional<std::uint16_t> entrance{};
};

// The first interior cell's low 16 bits; cells are numbered upwards from it.
inline constexpr std::uint16_t kFirstInteriorCell = 0x0100;

// What one landblock holds: the landblock info (objects placed outside and
// buildings), which some landblocks lack, and interior cells.
struct LandblockPlan {
  std::uint16_t landblock = 0;
  bool has_info = true;
  std::vector<std::uint32_t> objects{};  // graphics objects and setup models
  std::vector<BuildingPlan> buildings{};
  std::vector<CellPlan> cells{};
  // Damage: the info record, or one interior cell, cut off halfway.
  bool truncate_info = false;
  std::optional<std::size_t> truncated_cell{};
};

// Writes a landblock's interior cells (0x0100 upwards) and its landblock
// info (0xFFFE), in the order of their identifiers.
void add_landblock(tarnvale::testing::ArchiveSink& cell, const LandblockPlan& plan);

}  // namespace tarnvale_gen
