/*
 * Writes a landblock's terrain record from simple patterns of its number, not from any real
 * heights or terrain types.
 */
#include "terrain.hpp"

#include "byte_writer.hpp"

namespace tarnvale_gen {

void add_terrain(tarnvale::testing::ArchiveSink& cell, std::uint16_t landblock) {
  // Landblock 0xA9B4 gives record 0xA9B4FFFF.
  const std::uint32_t id = std::uint32_t{landblock} << 16 | 0xFFFF;
  tarnvale::testing::ByteWriter w;
  w.u32(id).u32(0);
  for (int i = 0; i < 81; ++i) w.u16(static_cast<std::uint16_t>(i * 7 + landblock));
  for (int i = 0; i < 81; ++i) w.u8(static_cast<std::uint8_t>(i * 3 + (landblock >> 8)));
  cell.add(id, w.take(), true);
}

}  // namespace tarnvale_gen
