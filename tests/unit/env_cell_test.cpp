/*
 * Checks EnvCell::unpack against byte records that env_cell_bytes builds from EnvCellFields. The
 * tests cover a full round trip, how flag bits 0x2 and 0x8 add a static-object list and a
 * restriction id after the fixed part, where the fixed fields sit, and truncated input. A
 * truncation must fail with "failed to fill whole buffer". Its frame messages come only from the
 * Frame, CellPortal or Stab element being read, never from EnvCell's own fields. The local unpack
 * reports how far the cursor moved, so each record's exact length can be checked, and the last
 * test runs EnvCellUses::read beside unpack over every prefix.
 */
#include <gtest/gtest.h>

#include "frame_messages.hpp"
#include "geometry_records.hpp"
#include "tarnvale/dat/file_type/env_cell.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::env_cell_bytes;
using testing::EnvCellFields;
using testing::frame_messages;
using Frames = std::vector<std::string>;

// The cursor position is written out whether or not the read succeeded, so a caller can compare it
// with an expected record length; pass nullptr when only the result matters.
ReadResult<EnvCell> unpack(const Bytes& bytes, std::size_t* consumed = nullptr) {
  ByteCursor cursor(bytes);
  auto result = EnvCell::unpack(cursor);
  if (consumed) *consumed = cursor.position();
  return result;
}

// Copies the first size bytes to make a truncated record; size must not exceed bytes.size(), and
// every caller keeps to that.
Bytes cut(const Bytes& bytes, std::size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

TEST(EnvCell, FullRecordRoundTrips) {
  EnvCellFields fields;
  fields.id = 0xA9B40100;
  // 0x2 puts the static-object list in the record and 0x8 the restriction id; with 0x1 set as
  // well, the consumed check below shows that nothing beyond what the writer emitted is read.
  fields.flags = 0x2 | 0x8 | 0x1;
  fields.unknown = 0x1234;
  fields.surfaces = {0x0123, 0x0123, 0xFFFF};
  fields.environment_id = 0x0D0A;
  fields.cell_structure = 0xFFFE;
  fields.portals = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  fields.visible_cells = {0x100, 0x101};
  fields.static_objects = {0x02000010, 0x01000020};
  // A zero id under flag 0x8 must still come back as a present optional holding 0, not as an
  // absent one.
  fields.restriction_obj = 0;
  const Bytes bytes = env_cell_bytes(fields);
  std::size_t consumed = 0;
  auto result = unpack(bytes, &consumed);
  ASSERT_TRUE(result) << result.error().text();
  const auto& c = *result;
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(c.id, 0xA9B40100u);
  EXPECT_EQ(c._unknown, 0x1234u);
  EXPECT_EQ(c.surfaces, fields.surfaces);  // the low 16 bits as stored, not widened
  EXPECT_EQ(c.environment_id, 0x0D0A);
  EXPECT_EQ(c.cell_structure, 0xFFFE);
  // No position was set, so this is the writer's default frame, whose orientation w is 1.0.
  EXPECT_EQ(c.position.orientation.w, 1.0f);
  ASSERT_EQ(c.portals.size(), 2u);
  EXPECT_EQ(c.portals[1].flags, 5);
  EXPECT_EQ(c.portals[1].polygon_id, 6);
  EXPECT_EQ(c.portals[1].other_cell_id, 7);
  EXPECT_EQ(c.portals[1].other_portal_id, 8);
  EXPECT_EQ(c.visible_cells, fields.visible_cells);
  ASSERT_EQ(c.static_objects.size(), 2u);
  EXPECT_EQ(c.static_objects[1].stab_id, 0x01000020u);
  EXPECT_EQ(c.restriction_obj, 0u);  // present with value 0
}

TEST(EnvCell, FlagsDecideTheTail) {
  struct Case {
    std::uint32_t flags;
    std::size_t stabs;
    std::size_t expected_size;
    bool restriction;
  };
  // With S = P = V = 0 the fixed part is 16 + 4 + 28 = 48 bytes.
  const std::vector<Case> cases = {
      {0x0, 1, 48, false}, {0x8, 1, 52, true}, {0x2, 0, 52, false}, {0xA, 0, 56, true}, {0xA, 2, 56 + 64, true},
  };
  // Worked sizes: the bare record is 48 bytes, and 0x8 adds a 4-byte restriction id (52). 0x2 adds
  // a 4-byte count (52) and 32 bytes per static object, a 4-byte id and a 28-byte frame, so 0xA
  // with two objects reads 48 + 4 + 4 + 64 = 120.
  for (const auto& c : cases) {
    EnvCellFields fields;
    fields.flags = c.flags;
    // Objects are supplied even when 0x2 is clear; the expected sizes show the writer then leaves
    // them out, and the check below expects none to be read.
    fields.static_objects.assign(c.stabs, 0x01000001);
    fields.restriction_obj = 0x77;
    Bytes bytes = env_cell_bytes(fields);
    bytes.insert(bytes.end(), 8, 0xEE);  // bytes after the record are never read
    // Eight junk bytes follow the record, so a consumed count equal to expected_size proves the
    // reader stopped at the record's end and not at the buffer's end.
    std::size_t consumed = 0;
    auto cell = unpack(bytes, &consumed);
    ASSERT_TRUE(cell) << c.flags;
    EXPECT_EQ(consumed, c.expected_size) << c.flags;
    EXPECT_EQ(cell->static_objects.size(), (c.flags & 2) ? c.stabs : 0u) << c.flags;
    EXPECT_EQ(cell->restriction_obj.has_value(), c.restriction) << c.flags;
  }
}

TEST(EnvCell, EmptyListsPutEnvironmentAtSixteenAndPositionAtTwenty) {
  EnvCellFields fields;
  fields.environment_id = 0xBEEF;
  const Bytes bytes = env_cell_bytes(fields);
  // The environment id is little-endian at offset 16, low byte 0xEF first.
  EXPECT_EQ(bytes[16], 0xEF);
  EXPECT_EQ(bytes[17], 0xBE);
  // The position starts at 20, so its 12-byte origin ends at 32, where the orientation begins with
  // w.
  EXPECT_EQ(testing::peek_u32(bytes, 20 + 12), 0x3F800000u);  // orientation w = 1.0
  EXPECT_EQ(unpack(bytes)->environment_id, 0xBEEF);
}

TEST(EnvCell, FailuresCarryTheElementFramesOnly) {
  EnvCellFields fields;
  fields.flags = 0x2;
  fields.surfaces = {1};
  fields.portals = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
  fields.static_objects = {0x01000001};
  const Bytes full = env_cell_bytes(fields);
  // One surface entry of 2 bytes ends at 18, and the environment id and cell structure, 2 bytes
  // each, reach the 28-byte frame. Each portal is 8 bytes, four 2-byte fields, and after the third
  // one come a 4-byte static-object count and then the object.
  const std::size_t position = 16 + 2 + 4;
  const std::size_t third_portal = position + 28 + 16;
  const std::size_t stab = third_portal + 8 + 4;
  struct Case {
    std::size_t size;
    Frames frames;
  };
  // Cuts in the header (13), the surface list (17) or the static-object count fail bare, with no
  // frames; cuts inside a frame, portal or stab give that element's frames, innermost first.
  // Cutting a portal at +1, +2, +5 and +6 stops inside flags, at the start of polygon_id, inside
  // other_cell_id and at the start of other_portal_id. The stab case at +16 shows that Quaternion
  // reads w first.
  const std::vector<Case> cases = {
      {13, {}},
      {17, {}},
      {position + 6, {"While parsing field 'y' in Vector3", "While parsing field 'origin' in Frame"}},
      {third_portal + 1, {"While parsing field 'flags' in CellPortal"}},
      {third_portal + 2, {"While parsing field 'polygon_id' in CellPortal"}},
      {third_portal + 5, {"While parsing field 'other_cell_id' in CellPortal"}},
      {third_portal + 6, {"While parsing field 'other_portal_id' in CellPortal"}},
      {third_portal + 9, {}},  // the static-object count
      {stab + 3, {"While parsing field 'stab_id' in Stab"}},
      {stab + 4 + 12,
       {"While parsing field 'w' in Quaternion", "While parsing field 'orientation' in Frame",
        "While parsing field 'position' in Stab"}},
  };
  for (const auto& c : cases) {
    auto cell = unpack(cut(full, c.size));
    ASSERT_FALSE(cell) << c.size;
    EXPECT_EQ(cell.error().failure(), "failed to fill whole buffer") << c.size;
    EXPECT_EQ(frame_messages(cell.error()), c.frames) << c.size;
  }
  // Beyond the chosen cases, every shorter prefix must fail, so no truncation is accepted as a
  // shorter record.
  for (std::size_t size = 0; size < full.size(); ++size) EXPECT_FALSE(unpack(cut(full, size))) << size;
}

TEST(EnvCell, HugeStaticObjectCountEndsInEndOfData) {
  EnvCellFields fields;
  fields.flags = 0x2;
  Bytes bytes = env_cell_bytes(fields);
  // Offset 48 is the static-object count that follows the frame when the lists are empty; 40 more
  // bytes cover one 32-byte object but not a second, so the read must end in an end-of-data error.
  testing::patch_u32(bytes, 48, 0xFFFFFFFF);
  bytes.insert(bytes.end(), 40, 0);
  auto cell = unpack(bytes);
  ASSERT_FALSE(cell);
  EXPECT_EQ(cell.error().failure(), "failed to fill whole buffer");
}

// EnvCellUses against EnvCell::unpack: on whole records and every
// truncation, both succeed or both fail, and agree on what counting reads.
TEST(EnvCellUses, FailsWhereUnpackFailsAndReadsTheSameSurfacesAndObjects) {
  EnvCellFields full;
  full.flags = 0x2 | 0x8;
  full.surfaces = {0x0123, 0x0123, 0xFFFF};
  full.portals = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  full.visible_cells = {0x100, 0x101, 0x102};
  full.static_objects = {0x02000010, 0x01000020};
  // bare keeps the lists but sets only 0x1, so neither the static-object list nor the restriction
  // id is in its bytes; restriction_only has the restriction id but no static objects.
  EnvCellFields bare = full;
  bare.flags = 0x1;
  EnvCellFields restriction_only = full;
  restriction_only.flags = 0x8;
  for (const EnvCellFields& fields : {full, bare, restriction_only}) {
    const Bytes bytes = env_cell_bytes(fields);
    // The loop includes size == bytes.size(), so the whole record is compared as well as every
    // truncation.
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
      const Bytes prefix = cut(bytes, size);
      const auto cell = unpack(prefix);
      ByteCursor cursor(prefix);
      const auto uses = EnvCellUses::read(cursor);
      ASSERT_EQ(uses.has_value(), cell.has_value()) << fields.flags << ", " << size << " of " << bytes.size();
      if (!cell) continue;
      EXPECT_EQ(uses->surfaces, cell->surfaces);
      std::vector<std::uint32_t> objects;
      // EnvCellUses keeps only the ids, so the stab list is reduced to stab_id in order before the
      // comparison.
      for (const auto& stab : cell->static_objects) objects.push_back(stab.stab_id);
      EXPECT_EQ(uses->static_object_ids, objects);
    }
  }
}

}  // namespace
}  // namespace tarnvale
