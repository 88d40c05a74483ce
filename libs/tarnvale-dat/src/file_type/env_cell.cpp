/*
 * Parses environment cell records at two depths. EnvCell::unpack reads every field, using
 * CellPortal and Stab as its fixed-size sub-records. EnvCellUses::read walks the same layout but
 * keeps only the surface list and static object ids, skipping the rest by byte counts. Both must
 * follow one layout: the three counts come before the lists they size, and the static-object and
 * restriction sections follow only when their flag bits are set.
 */
#include "tarnvale/dat/file_type/env_cell.hpp"

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

namespace {

// A portal is four u16 fields and a stab is a u32 id plus a 28-byte frame. EnvCellUses skips by
// these sizes too, so they must equal the exact encoded sizes.
constexpr std::size_t kCellPortalSize = 8;
constexpr std::size_t kStabSize = 32;

}  // namespace

ReadResult<CellPortal> CellPortal::read(ByteCursor& cursor) {
  RecordReader r(cursor, "CellPortal");
  CellPortal p;
  p.flags = TRY(r.u16("flags"));
  p.polygon_id = TRY(r.u16("polygon_id"));
  p.other_cell_id = TRY(r.u16("other_cell_id"));
  p.other_portal_id = TRY(r.u16("other_portal_id"));
  return p;
}

ReadResult<env_cell::Stab> env_cell::Stab::read(ByteCursor& cursor) {
  RecordReader r(cursor, "Stab");
  Stab s;
  s.stab_id = TRY(r.u32("stab_id"));
  s.position = TRY(r.field("position", Frame::read));
  return s;
}

ReadResult<EnvCell> EnvCell::unpack(ByteCursor& cursor) {
  EnvCell c;
  c.id = TRY(cursor.read<std::uint32_t>());
  c.flags = TRY(cursor.read<std::uint32_t>());
  c._unknown = TRY(cursor.read<std::uint32_t>());
  // The counts are u8, u8 and u16, so a cell holds at most 255 surfaces, 255 portals and 65535
  // visible cells.
  const auto surface_count = TRY(cursor.read<std::uint8_t>());
  const auto portal_count = TRY(cursor.read<std::uint8_t>());
  const auto visible_count = TRY(cursor.read<std::uint16_t>());
  c.surfaces = TRY(read_list(cursor, surface_count, 2, read_num<std::uint16_t>));
  c.environment_id = TRY(cursor.read<std::uint16_t>());
  c.cell_structure = TRY(cursor.read<std::uint16_t>());
  c.position = TRY(Frame::read(cursor));
  c.portals = TRY(read_list(cursor, portal_count, kCellPortalSize, CellPortal::read));
  c.visible_cells = TRY(read_list(cursor, visible_count, 2, read_num<std::uint16_t>));
  // The stab count is a full u32. read_list also gets the 32-byte stab size, so the reservation is
  // bounded by that size and not by the count alone.
  if (c.flags & kHasStaticObjects) {
    const auto stab_count = TRY(cursor.read<std::uint32_t>());
    c.static_objects = TRY(read_list(cursor, stab_count, kStabSize, env_cell::Stab::read));
  }
  // When both flag bits are set, the restriction id follows the stabs, so this order of reads is
  // required.
  if (c.flags & kHasRestrictionObj) c.restriction_obj = TRY(cursor.read<std::uint32_t>());
  return c;
}

// Every skip must total what EnvCell::unpack consumes. For example, environment_id, cell_structure
// and position take 2 + 2 + 28 = 32 bytes.
ReadResult<EnvCellUses> EnvCellUses::read(ByteCursor& cursor) {
  constexpr std::size_t kFrameSize = 28;
  EnvCellUses c;
  (void)TRY(cursor.read<std::uint32_t>());  // id
  const auto flags = TRY(cursor.read<std::uint32_t>());
  (void)TRY(cursor.read<std::uint32_t>());  // _unknown
  const auto surface_count = TRY(cursor.read<std::uint8_t>());
  const auto portal_count = TRY(cursor.read<std::uint8_t>());
  const auto visible_count = TRY(cursor.read<std::uint16_t>());
  c.surfaces = TRY(read_list(cursor, surface_count, 2, read_num<std::uint16_t>));
  (void)TRY(cursor.skip(2 + 2 + kFrameSize));  // environment_id, cell_structure, position
  (void)TRY(cursor.skip(std::size_t{portal_count} * kCellPortalSize));
  (void)TRY(cursor.skip(std::size_t{visible_count} * 2));
  if (flags & EnvCell::kHasStaticObjects) {
    const auto stab_count = TRY(cursor.read<std::uint32_t>());
    // Each stab is read as its id followed by a skipped 28-byte frame. The reservation goes
    // through bounded_capacity with the 32-byte stab size rather than using stab_count directly.
    c.static_object_ids.reserve(cursor.bounded_capacity(stab_count, kStabSize));
    for (std::uint32_t i = 0; i < stab_count; ++i) {
      c.static_object_ids.push_back(TRY(cursor.read<std::uint32_t>()));
      (void)TRY(cursor.skip(kFrameSize));
    }
  }
  // Read and dropped so the cursor ends where EnvCell::unpack would leave it.
  if (flags & EnvCell::kHasRestrictionObj) (void)TRY(cursor.read<std::uint32_t>());
  return c;
}

}  // namespace tarnvale
