/*
 * Reads a landblock's info record from raw bytes, strictly in file order through one cursor. The
 * record holds an id and cell count, a list of placed objects, and a list of buildings, each with
 * its portals and their stab lists. When the pack mask has the restriction bit, a table of
 * restrictions follows. Each list read is given its count together with the smallest size one
 * entry can take.
 */
#include "tarnvale/dat/landblock.hpp"

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/read_map.hpp"

namespace tarnvale {

namespace {

// A u32 id followed by a 28-byte frame, so 32 bytes per stab.
constexpr std::size_t kStabSize = 32;
// model_id, frame, num_leaves and num_portals, with an empty portal list.
constexpr std::size_t kMinBuildInfoSize = 4 + 28 + 4 + 4;
// A portal's four u16 fields with an empty stab list.
constexpr std::size_t kMinPortalSize = 8;

}  // namespace

ReadResult<landblock::Frame> landblock::Frame::read(ByteCursor& cursor) {
  RecordReader r(cursor, "Frame");
  Frame f;
  f.origin = TRY(r.field("origin", Vector3::read));
  f.orientation = TRY(r.field("orientation", Quaternion::read));
  return f;
}

ReadResult<landblock::Stab> landblock::Stab::read(ByteCursor& cursor) {
  RecordReader r(cursor, "Stab");
  Stab s;
  s.id = TRY(r.u32("id"));
  s.frame = TRY(r.field("frame", Frame::read));
  return s;
}

ReadResult<PortalInternal> PortalInternal::read(ByteCursor& cursor) {
  RecordReader r(cursor, "PortalInternal");
  PortalInternal p;
  p.flags = TRY(r.u16("flags"));
  p.other_cell_id = TRY(r.u16("other_cell_id"));
  p.other_portal_id = TRY(r.u16("other_portal_id"));
  const auto num_stabs = TRY(r.u16("num_stabs"));
  // n stabs take 2n bytes; with an odd n, the step after this list adds 2 more to reach a 4-byte
  // boundary, so 3 stabs span 8 bytes.
  p.stab_list = TRY(r.field("stab_list", [&](ByteCursor& c) {
    return read_list(c, num_stabs, 2, read_num<std::uint16_t>);
  }));
  // Stab lists are padded to a multiple of 4 bytes.
  if (num_stabs % 2 == 1) cursor.advance_unchecked(2);
  return p;
}

ReadResult<BuildInfo> BuildInfo::read(ByteCursor& cursor) {
  RecordReader r(cursor, "BuildInfo");
  BuildInfo b;
  b.model_id = TRY(r.u32("model_id"));
  b.frame = TRY(r.field("frame", landblock::Frame::read));
  b.num_leaves = TRY(r.u32("num_leaves"));
  const auto num_portals = TRY(r.u32("num_portals"));
  b.portals = TRY(r.field("portals", [&](ByteCursor& c) {
    return read_list(c, num_portals, kMinPortalSize, PortalInternal::read);
  }));
  return b;
}

ReadResult<RestrictionTable> RestrictionTable::read(ByteCursor& cursor) {
  RecordReader r(cursor, "RestrictionTable");
  RestrictionTable t;
  // The count is followed by a 2-byte bucket size, which is stepped over and not kept.
  const auto count = TRY(r.u16("count"));
  (void)TRY(r.field("_bucket_size", [](ByteCursor& c) { return c.skip(2); }));
  t.tables = TRY(r.field("tables", [&](ByteCursor& c) {
    // Each entry is a u32 key and a u32 value, 8 bytes in all.
    return read_map(c, count, 8, read_num<std::uint32_t>, read_num<std::uint32_t>);
  }));
  return t;
}

std::expected<LandblockInfo, DatError> LandblockInfo::unpack(std::span<const std::uint8_t> bytes) {
  ByteCursor cursor(bytes);
  RecordReader r(cursor, "LandblockInfo");
  LandblockInfo info;
  info.id = TRY(r.u32("id"));
  info.num_cells = TRY(r.u32("num_cells"));
  const auto num_objects = TRY(r.u32("num_objects"));
  info.objects = TRY(r.field("objects", [&](ByteCursor& c) {
    return read_list(c, num_objects, kStabSize, landblock::Stab::read);
  }));
  const auto num_buildings = TRY(r.u16("num_buildings"));
  info.pack_mask = TRY(r.u16("pack_mask"));
  info.buildings = TRY(r.field("buildings", [&](ByteCursor& c) {
    return read_list(c, num_buildings, kMinBuildInfoSize, BuildInfo::read);
  }));
  // The table is present only when this pack-mask bit is set; otherwise restriction_tables keeps
  // its default.
  if (info.pack_mask & kHasRestrictionTable) {
    info.restriction_tables = TRY(r.field("restriction_tables", RestrictionTable::read));
  }
  return info;
}

}  // namespace tarnvale
