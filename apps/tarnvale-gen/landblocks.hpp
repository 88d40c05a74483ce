#pragma once

#include <cstdint>
#include <vector>

#include "archive_builder.hpp"

namespace tarnvale_gen {

// What one landblock holds: objects placed outside, buildings, and
// interior cells with their surface lists and static objects.
struct LandblockPlan {
  std::uint16_t landblock = 0;
  std::vector<std::uint32_t> objects{};    // graphics objects and setup models
  std::vector<std::uint32_t> buildings{};  // setup models
  std::uint32_t cells = 0;
  std::vector<std::uint32_t> cell_surfaces{};  // surface ids the cells list, in turn
  std::vector<std::uint32_t> cell_objects{};   // static objects the cells hold, in turn
};

// Writes a landblock's records into the cell archive: its terrain record
// (low half 0xFFFF), its landblock info (0xFFFE) and its interior cells
// (0x0100 upwards).
void add_landblock(tarnvale::testing::ArchiveBuilder& cell, const LandblockPlan& plan);

}  // namespace tarnvale_gen
