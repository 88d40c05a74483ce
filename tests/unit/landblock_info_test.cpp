/*
 * Checks LandblockInfo::unpack on records built by landblock_info_bytes. The tests cover a full
 * round trip with objects, buildings, portals, stab lists and a restriction table, and the
 * pack_mask bit that decides whether the table follows. They also cover the 2-byte padding after
 * an odd stab list and huge counts. Failures come back as a DatError of kind BinRead, and
 * read_error_of takes out its ReadError. The tests then check its end-of-data failure and its
 * frames, which name every enclosing field from the innermost out, LandblockInfo's own fields
 * included.
 */
#include <gtest/gtest.h>

#include "frame_messages.hpp"
#include "geometry_records.hpp"
#include "tarnvale/dat/landblock.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::frame_messages;
using testing::landblock_info_bytes;
using testing::LandblockInfoFields;
using Frames = std::vector<std::string>;

Bytes cut(const Bytes& bytes, std::size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Returns the ReadError inside a BinRead error. For any other kind it records a test failure and
// returns a static placeholder, which lives for the whole run, so the returned reference stays
// valid.
const ReadError& read_error_of(const DatError& error) {
  const auto* bin_read = error.get_if<DatError::BinRead>();
  EXPECT_NE(bin_read, nullptr) << error.message();
  static const ReadError none = ReadError::custom("not a BinRead error", 0);
  return bin_read ? bin_read->error : none;
}

TEST(LandblockInfo, FullRecordRoundTrips) {
  LandblockInfoFields fields;
  fields.id = 0xA9B4FFFE;
  fields.num_cells = 12;
  fields.objects = {0x02000001, 0x01000002, 0x03000003};
  fields.pack_mask = 0x0003;
  fields.buildings = {{0x02000100, 4, {{1, 0x0100, 2, {5, 6, 7}}, {3, 0x0101, 4, {8, 9}}}}, {0x01000200, 0, {}}};
  // Key 1 appears twice; the table checked below keeps its last value, 30.
  fields.restrictions = {{1, 10}, {2, 20}, {1, 30}};
  const auto info = LandblockInfo::unpack(landblock_info_bytes(fields));
  ASSERT_TRUE(info) << info.error().message();
  EXPECT_EQ(info->id, 0xA9B4FFFEu);
  EXPECT_EQ(info->num_cells, 12u);
  ASSERT_EQ(info->objects.size(), 3u);
  EXPECT_EQ(info->objects[2].id, 0x03000003u);
  EXPECT_EQ(info->objects[2].frame.orientation.w, 1.0f);
  EXPECT_EQ(info->pack_mask, 3);
  ASSERT_EQ(info->buildings.size(), 2u);
  const auto& b = info->buildings[0];
  EXPECT_EQ(b.model_id, 0x02000100u);
  EXPECT_EQ(b.num_leaves, 4u);
  ASSERT_EQ(b.portals.size(), 2u);
  EXPECT_EQ(b.portals[0].stab_list, (std::vector<std::uint16_t>{5, 6, 7}));
  // The second portal starts 16 bytes after the first (3 stabs + 2 padding bytes).
  EXPECT_EQ(b.portals[1].flags, 3);
  EXPECT_EQ(b.portals[1].other_cell_id, 0x0101);
  EXPECT_EQ(b.portals[1].other_portal_id, 4);
  EXPECT_EQ(b.portals[1].stab_list, (std::vector<std::uint16_t>{8, 9}));
  EXPECT_EQ(info->buildings[1].model_id, 0x01000200u);
  ASSERT_TRUE(info->restriction_tables);
  EXPECT_EQ(info->restriction_tables->tables, (std::unordered_map<std::uint32_t, std::uint32_t>{{1, 30}, {2, 20}}));
}

TEST(LandblockInfo, PackMaskBitOneDecidesTheRestrictionTable) {
  // 0xFFFE sets every bit but 0x1 and must still leave the table out.
  for (std::uint16_t mask : {std::uint16_t{0}, std::uint16_t{0xFFFE}, std::uint16_t{1}}) {
    LandblockInfoFields fields;
    fields.pack_mask = mask;
    fields.restrictions = {{5, 6}};
    const Bytes bytes = landblock_info_bytes(fields);
    // Without objects or buildings the record is 16 bytes: id, num_cells and num_objects at 4
    // bytes each, then a 2-byte num_buildings and pack_mask. A table adds a 2-byte count, a 2-byte
    // bucket size and 8 bytes per entry, giving 28.
    EXPECT_EQ(bytes.size(), (mask & 1) ? 16u + 4u + 8u : 16u);
    const auto info = LandblockInfo::unpack(bytes);
    ASSERT_TRUE(info) << mask;
    EXPECT_TRUE(info->objects.empty());
    EXPECT_TRUE(info->buildings.empty());
    EXPECT_EQ(info->restriction_tables.has_value(), (mask & 1) != 0) << mask;
  }
}

TEST(LandblockInfo, OddStabListPaddingIsSkippedWithoutACheck) {
  LandblockInfoFields fields;
  fields.buildings = {{0x01000001, 0, {{0, 0, 0, {1, 2, 3}}}}};
  Bytes bytes = landblock_info_bytes(fields);
  bytes.resize(bytes.size() - 2);  // the record ends right after the stab list
  const auto info = LandblockInfo::unpack(bytes);
  ASSERT_TRUE(info) << info.error().message();
  // The padding after three 2-byte stabs is not required when the record ends there.
  EXPECT_EQ(info->buildings[0].portals[0].stab_list.size(), 3u);

  // With a restriction table after it, the missing padding is noticed by the next read.
  fields.pack_mask = 1;
  Bytes with_table = landblock_info_bytes(fields);
  // With no restriction entries the table is only its 2-byte count and 2-byte bucket size, so size
  // - 4 - 2 is where the padding starts; erasing from there leaves the record ending at the stab
  // list.
  const std::size_t padding_at = with_table.size() - 4 - 2;
  with_table.erase(with_table.begin() + static_cast<std::ptrdiff_t>(padding_at), with_table.end());
  const auto failed = LandblockInfo::unpack(with_table);
  ASSERT_FALSE(failed);
  // The failure shows up at the table's count, the first read past the missing padding.
  EXPECT_EQ(frame_messages(read_error_of(failed.error())),
            (Frames{"While parsing field 'count' in RestrictionTable",
                    "While parsing field 'restriction_tables' in LandblockInfo"}));
}

TEST(LandblockInfo, FailuresAreBinReadWithEveryEnclosingFrame) {
  LandblockInfoFields fields;
  fields.objects = {1, 2, 3};
  fields.pack_mask = 1;
  fields.buildings = {{0x01000001, 2, {{0, 0, 0, {1}}}}};
  fields.restrictions = {{1, 2}};
  const Bytes full = landblock_info_bytes(fields);
  // A 12-byte head is followed by 32-byte objects (4-byte id, 28-byte frame), so the third object
  // starts at 76 and the building at 108 + 4. A building's model_id, frame, num_leaves and
  // num_portals take 4 + 28 + 4 + 4 bytes. The portal's four 2-byte fields, one stab and 2 bytes
  // of padding precede the table.
  const std::size_t third = 12 + 64;
  const std::size_t building = 12 + 96 + 4;
  const std::size_t portal = building + 4 + 28 + 8;
  const std::size_t table = portal + 8 + 2 + 2;
  struct Case {
    std::size_t size;
    Frames frames;
  };
  // third + 20 stops after the id, origin and w, so x is the Quaternion's second field; each frame
  // list runs from the innermost field out to LandblockInfo.
  const std::vector<Case> cases = {
      {3, {"While parsing field 'id' in LandblockInfo"}},
      {7, {"While parsing field 'num_cells' in LandblockInfo"}},
      {11, {"While parsing field 'num_objects' in LandblockInfo"}},
      {third + 2, {"While parsing field 'id' in Stab", "While parsing field 'objects' in LandblockInfo"}},
      {third + 4 + 12 + 4,
       {"While parsing field 'x' in Quaternion", "While parsing field 'orientation' in Frame",
        "While parsing field 'frame' in Stab", "While parsing field 'objects' in LandblockInfo"}},
      {third + 4 + 8,
       {"While parsing field 'z' in Vector3", "While parsing field 'origin' in Frame",
        "While parsing field 'frame' in Stab", "While parsing field 'objects' in LandblockInfo"}},
      {building - 3, {"While parsing field 'num_buildings' in LandblockInfo"}},
      {building - 1, {"While parsing field 'pack_mask' in LandblockInfo"}},
      {building + 1, {"While parsing field 'model_id' in BuildInfo", "While parsing field 'buildings' in LandblockInfo"}},
      {building + 4,
       {"While parsing field 'x' in Vector3", "While parsing field 'origin' in Frame",
        "While parsing field 'frame' in BuildInfo", "While parsing field 'buildings' in LandblockInfo"}},
      {building + 32 + 2,
       {"While parsing field 'num_leaves' in BuildInfo", "While parsing field 'buildings' in LandblockInfo"}},
      {building + 36 + 2,
       {"While parsing field 'num_portals' in BuildInfo", "While parsing field 'buildings' in LandblockInfo"}},
      {portal + 1,
       {"While parsing field 'flags' in PortalInternal", "While parsing field 'portals' in BuildInfo",
        "While parsing field 'buildings' in LandblockInfo"}},
      {portal + 3,
       {"While parsing field 'other_cell_id' in PortalInternal", "While parsing field 'portals' in BuildInfo",
        "While parsing field 'buildings' in LandblockInfo"}},
      {portal + 5,
       {"While parsing field 'other_portal_id' in PortalInternal", "While parsing field 'portals' in BuildInfo",
        "While parsing field 'buildings' in LandblockInfo"}},
      {portal + 7,
       {"While parsing field 'num_stabs' in PortalInternal", "While parsing field 'portals' in BuildInfo",
        "While parsing field 'buildings' in LandblockInfo"}},
      {portal + 9,
       {"While parsing field 'stab_list' in PortalInternal", "While parsing field 'portals' in BuildInfo",
        "While parsing field 'buildings' in LandblockInfo"}},
      {table + 1,
       {"While parsing field 'count' in RestrictionTable", "While parsing field 'restriction_tables' in LandblockInfo"}},
      {table + 3,
       {"While parsing field '_bucket_size' in RestrictionTable",
        "While parsing field 'restriction_tables' in LandblockInfo"}},
      {table + 4 + 7,
       {"While parsing field 'tables' in RestrictionTable", "While parsing field 'restriction_tables' in LandblockInfo"}},
  };
  for (const auto& c : cases) {
    const auto info = LandblockInfo::unpack(cut(full, c.size));
    ASSERT_FALSE(info) << c.size;
    const auto& error = read_error_of(info.error());
    EXPECT_EQ(error.failure(), "failed to fill whole buffer") << c.size;
    EXPECT_EQ(frame_messages(error), c.frames) << c.size;
  }
  // Every shorter prefix must fail too, so no truncation is taken for a shorter valid record.
  for (std::size_t size = 0; size < full.size(); ++size) EXPECT_FALSE(LandblockInfo::unpack(cut(full, size))) << size;
}

TEST(LandblockInfo, HugeCountsEndInEndOfData) {
  LandblockInfoFields fields;
  fields.buildings = {{0x01000001, 0, {}}};
  const Bytes base = landblock_info_bytes(fields);
  // Offset 8 is num_objects. 12 + 4 + 4 + 28 + 4 = 52 is the building's num_portals, after the
  // head, num_buildings and pack_mask, model_id, frame and num_leaves.
  for (std::size_t count_at : {std::size_t{8}, std::size_t{12 + 4 + 4 + 28 + 4}}) {
    Bytes bytes = base;
    testing::patch_u32(bytes, count_at, 0xFFFFFFFF);
    const auto info = LandblockInfo::unpack(bytes);
    ASSERT_FALSE(info) << count_at;
    EXPECT_EQ(read_error_of(info.error()).failure(), "failed to fill whole buffer");
  }
}

}  // namespace
}  // namespace tarnvale
