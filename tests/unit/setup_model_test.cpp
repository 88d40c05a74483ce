/*
 * Tests SetupModel::unpack, AnimationHook::read and SetupModelParts::read against records built by
 * setup_model_bytes from SetupModelFields. Cases cover flag-driven per-part lists, keyed maps
 * where a repeated key keeps the later entry, negative and huge counts, every hook type's payload
 * length and padding, the error frames at truncation points, and agreement between SetupModelParts
 * and a full unpack on every prefix of several records. head_size computes where the
 * holding-location count starts, and the truncation offsets are built from it by adding field
 * sizes.
 */
#include <gtest/gtest.h>

#include "byte_writer.hpp"
#include "frame_messages.hpp"
#include "geometry_records.hpp"
#include "tarnvale/dat/file_type/setup_model.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::frame_messages;
using testing::HookFields;
using testing::setup_model_bytes;
using testing::SetupModelFields;
using Frames = std::vector<std::string>;

// consumed, when given, receives the cursor position after the read, which shows how many bytes
// the record used.
ReadResult<SetupModel> unpack(const Bytes& bytes, std::size_t* consumed = nullptr) {
  ByteCursor cursor(bytes);
  auto result = SetupModel::unpack(cursor);
  if (consumed) *consumed = cursor.position();
  return result;
}

// Keeps the first size bytes; size must not exceed bytes.size().
Bytes cut(const Bytes& bytes, std::size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Record bytes before the holding-location count: id, flags, N, parts and
// the two optional per-part lists.
std::size_t head_size(std::uint32_t flags, std::size_t parts) {
  // Worked example: flags 0x3 with 2 parts gives 12 + 8 + 8 + 24 = 52 bytes.
  return 12 + 4 * parts + ((flags & 1) ? 4 * parts : 0) + ((flags & 2) ? 12 * parts : 0);
}

TEST(SetupModel, FullRecordRoundTrips) {
  SetupModelFields fields;
  // Bits 0x1 and 0x2 turn on both per-part lists; 0x40 is extra and must survive in m.flags as
  // 0x43.
  fields.flags = 0x3 | 0x40;
  fields.parts = {0x01000010, 0x01000011};
  fields.holding_locations = {{1, 0}, {2, 1}};
  fields.connection_points = {{9, 1}};
  fields.placements = {{0x65, {{1, 7, {1, 2, 3, 4}}}}, {0x66, {}}};
  fields.cyl_spheres = 2;
  fields.spheres = 3;
  fields.light_keys = {4, 5};
  // Zero IDs read as absent optionals; non-zero ones, including 0xFFFFFFFF, are kept.
  fields.default_ids = {0, 0x03000001, 0, 0xFFFFFFFF, 0x05000001};
  Bytes bytes = setup_model_bytes(fields);
  const std::size_t record_size = bytes.size();
  // The three trailing 0xEE bytes must not be consumed: consumed must equal the record's own size.
  bytes.insert(bytes.end(), {0xEE, 0xEE, 0xEE});  // trailing bytes are ignored
  std::size_t consumed = 0;
  auto result = unpack(bytes, &consumed);
  ASSERT_TRUE(result) << result.error().text();
  const auto& m = *result;
  EXPECT_EQ(consumed, record_size);
  EXPECT_EQ(m.id, 0x02000001u);
  EXPECT_EQ(m.flags, 0x43u);
  EXPECT_EQ(m.parts, fields.parts);
  EXPECT_EQ(m.parent_indices, (std::vector<std::uint32_t>{0, 1}));
  ASSERT_EQ(m.default_scales.size(), 2u);
  EXPECT_EQ(m.default_scales[1].y, 1.0f);
  EXPECT_EQ(m.holding_locations.size(), 2u);
  EXPECT_EQ(m.holding_locations.at(2).part_id, 1u);
  EXPECT_EQ(m.holding_locations.at(2).frame.orientation.w, 1.0f);
  EXPECT_EQ(m.connection_points.at(9).part_id, 1u);
  ASSERT_EQ(m.placement_frames.size(), 2u);
  const auto& placement = m.placement_frames.at(0x65);
  ASSERT_EQ(placement.frames.size(), 2u);
  EXPECT_EQ(placement.frames[1].origin.x, 1.0f);
  ASSERT_EQ(placement.hooks.size(), 1u);
  EXPECT_EQ(placement.hooks[0].param, 7u);
  EXPECT_EQ(placement.hooks[0].payload, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(m.cyl_spheres.size(), 2u);
  EXPECT_EQ(m.cyl_spheres[0].height, 2.0f);
  EXPECT_EQ(m.spheres.size(), 3u);
  EXPECT_EQ(m.height, 2.0f);
  EXPECT_EQ(m.step_down_height, 0.125f);
  EXPECT_EQ(m.sorting_sphere.radius, 3.0f);
  EXPECT_EQ(m.selection_sphere.radius, 4.0f);
  ASSERT_EQ(m.lights.size(), 2u);
  EXPECT_EQ(m.lights.at(5).color, 0xFFFFFFFFu);
  EXPECT_EQ(m.lights.at(5).cone_angle, 3.0f);
  EXPECT_FALSE(m.default_animation_id);
  EXPECT_EQ(m.default_script_id, 0x03000001u);
  EXPECT_FALSE(m.default_motion_table_id);
  EXPECT_EQ(m.default_sound_table_id, 0xFFFFFFFFu);
  EXPECT_EQ(m.default_script_table_id, 0x05000001u);
}

TEST(SetupModel, FlagsDecideThePerPartLists) {
  struct Case {
    std::uint32_t flags;
    std::size_t parts;
  };
  // 0xFFFFFFFC has every bit except the two list bits, so neither list is read; {0x3, 0} has both
  // lists but no parts.
  for (const auto& c : std::vector<Case>{{0, 3}, {0x1, 3}, {0x2, 3}, {0x3, 0}, {0x3, 2}, {0xFFFFFFFC, 1}}) {
    SetupModelFields fields;
    fields.flags = c.flags;
    fields.parts.assign(c.parts, 0x01000001);
    fields.holding_locations = {{3, 0}};
    const Bytes bytes = setup_model_bytes(fields);
    // The holding-location count sits right after the per-part lists.
    EXPECT_EQ(testing::peek_u32(bytes, head_size(c.flags, c.parts)), 1u) << c.flags;
    auto m = unpack(bytes);
    ASSERT_TRUE(m) << c.flags;
    EXPECT_EQ(m->parent_indices.size(), (c.flags & 1) ? c.parts : 0u) << c.flags;
    EXPECT_EQ(m->default_scales.size(), (c.flags & 2) ? c.parts : 0u) << c.flags;
    EXPECT_EQ(m->holding_locations.at(3).part_id, 0u);
  }
}

// Maps keep the later entry for a repeated key: holding location 7 ends with part 2, and placement
// 3 ends with no hooks.
TEST(SetupModel, RepeatedKeysKeepTheLaterEntry) {
  SetupModelFields fields;
  fields.parts = {0x01000001};
  fields.holding_locations = {{7, 1}, {7, 2}};
  fields.placements = {{3, {{1, 1, {0, 0, 0, 0}}}}, {3, {}}};
  const auto m = *unpack(setup_model_bytes(fields));
  ASSERT_EQ(m.holding_locations.size(), 1u);
  EXPECT_EQ(m.holding_locations.at(7).part_id, 2u);
  ASSERT_EQ(m.placement_frames.size(), 1u);
  EXPECT_TRUE(m.placement_frames.at(3).hooks.empty());
}

TEST(SetupModel, NegativePlacementCountFails) {
  SetupModelFields fields;
  fields.parts = {0x01000001, 0x01000002};
  // The placement count is signed on the wire; -1 must be refused with a custom error.
  fields.placement_count = -1;
  const Bytes bytes = setup_model_bytes(fields);
  auto m = unpack(bytes);
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error().kind(), ReadError::Kind::Custom);
  EXPECT_EQ(m.error().text(), "SetupModel 0x02000001 declared negative placement count -1");
  // The position is just past the placement count: head 20 bytes, then the holding, connection and
  // placement counts, 4 bytes each.
  EXPECT_EQ(m.error().position(), head_size(0, 2) + 4 + 4 + 4);

  fields.id = 0xAB;
  // The smallest int32 prints in full as a negative decimal, and the id prints as eight uppercase
  // hex digits.
  fields.placement_count = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(unpack(setup_model_bytes(fields)).error().text(),
            "SetupModel 0x000000AB declared negative placement count -2147483648");
}

// Every hook type: a hook of that type with its payload, then a type-0 hook
// whose param must be read intact (a wrong payload length shifts it).
TEST(AnimationHook, EveryTypeHasItsPayloadAndPadding) {
  // Payload bytes per hook type, indexed 0 to 26; type 5 is left out of the loop because its
  // length depends on its content.
  const std::vector<std::size_t> payload = {0, 4,  4,  28, 0, 0, 4, 16, 12, 16, 12, 16, 8, 40,
                                            4, 4,  4,  0,  4, 8, 12, 16, 12, 8,  12, 4,  40};
  struct Case {
    std::uint32_t type;
    Bytes bytes;
    std::size_t stored;
  };
  std::vector<Case> cases;
  for (std::uint32_t type = 0; type <= 26; ++type) {
    if (type != 5) cases.push_back({type, Bytes(payload[type], 0xA5), payload[type]});
  }
  // Type 5 stores 4 bytes for this 3-byte form and 8 for the 5-byte form whose third byte has its
  // top bit set.
  cases.push_back({5, {0x01, 0x12, 0x00}, 4});               // one word: 3 bytes + 1 padding
  cases.push_back({5, {0x01, 0x12, 0x80, 0x34, 0x12}, 8});   // top bit set: a second word, + 3 padding
  for (const auto& c : cases) {
    SetupModelFields fields;
    fields.parts = {0x01000001};
    // A type-0 hook with param 0x77 follows; if the first hook's payload length were wrong, that
    // param would be read from the wrong bytes.
    fields.placements = {{1, {{c.type, 0x11, c.bytes}, {0, 0x77, {}}}}};
    auto m = unpack(setup_model_bytes(fields));
    ASSERT_TRUE(m) << c.type;
    const auto& hooks = m->placement_frames.at(1).hooks;
    ASSERT_EQ(hooks.size(), 2u) << c.type;
    EXPECT_EQ(hooks[0].hook_type, c.type);
    EXPECT_EQ(hooks[0].param, 0x11u);
    EXPECT_EQ(hooks[0].payload.size(), c.stored) << c.type;
    // Only the given bytes are compared; the padding bytes after them are not checked.
    EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), hooks[0].payload.begin())) << c.type;
    EXPECT_EQ(hooks[1].param, 0x77u) << c.type;
    EXPECT_TRUE(hooks[1].payload.empty());
  }
}

TEST(AnimationHook, TypesAbove26AreUnsupported) {
  const std::vector<std::pair<std::uint32_t, std::string>> cases = {
      {27, "Unsupported AnimationHook type: 0x0000001B"},
      {0xFFFFFFFF, "Unsupported AnimationHook type: 0xFFFFFFFF"},
  };
  for (const auto& [type, message] : cases) {
    testing::ByteWriter w;
    // Type, then two zero words; the error is reported at position 8, after the first two words.
    w.u32(type).u32(0).u32(0);
    const Bytes bytes = w.take();
    ByteCursor cursor(bytes);
    auto hook = AnimationHook::read(cursor);
    ASSERT_FALSE(hook);
    EXPECT_EQ(hook.error().text(), message);
    EXPECT_EQ(hook.error().position(), 8u);
  }
  SetupModelFields fields;
  fields.parts = {0x01000001};
  fields.placements = {{1, {{0, 0, {}}, {27, 0, {}}}}};
  // An unknown hook type inside a placement fails the whole unpack with the same text.
  EXPECT_EQ(unpack(setup_model_bytes(fields)).error().text(), "Unsupported AnimationHook type: 0x0000001B");
}

TEST(AnimationHook, PaddingIsCountedFromTheHooksOwnStart) {
  // The hook starts 2 bytes into the buffer: padding is still measured from
  // its first byte, not from the buffer's start.
  const Bytes bytes{0xFF, 0xFF, 5, 0, 0, 0, 9, 0, 0, 0, 0x01, 0x12, 0x00, 0xCC, 0xDD};
  ByteCursor cursor(bytes);
  cursor.advance_unchecked(2);
  const auto hook = *AnimationHook::read(cursor);
  EXPECT_EQ(hook.payload, (Bytes{0x01, 0x12, 0x00, 0xCC}));
  EXPECT_EQ(cursor.position(), 14u);
}

TEST(SetupModel, ElementRecordFailuresCarryTheirFrames) {
  SetupModelFields fields;
  fields.parts = {0x01000001};
  fields.holding_locations = {{1, 0}};
  fields.placements = {{1, {}}};
  fields.cyl_spheres = 1;
  fields.light_keys = {1};
  const Bytes full = setup_model_bytes(fields);
  // Each offset adds the field bytes between two points of the record built from these fields,
  // starting from head_size(0, 1).
  const std::size_t location = head_size(0, 1) + 4 + 4;            // after the key
  const std::size_t placement = location + 32 + 4 + 4 + 4;         // after the key
  const std::size_t cyl = placement + 28 + 4 + 4;                   // first CylSphere
  const std::size_t light = cyl + 20 + 4 + 4 * 4 + 32 + 4 + 4;     // after the key
  struct Case {
    std::size_t size;
    Frames frames;
  };
  // Each size cuts the record at one point, such as location + 4 + 20, which leaves the part id,
  // the 12-byte origin and two quaternion floats, so y is the first short read.
  const std::vector<Case> cases = {
      {location + 2, {"While parsing field 'part_id' in LocationType"}},
      {location + 4 + 20,
       {"While parsing field 'y' in Quaternion", "While parsing field 'orientation' in Frame",
        "While parsing field 'frame' in LocationType"}},
      {placement + 4, {"While parsing field 'y' in Vector3", "While parsing field 'origin' in Frame"}},
      {placement + 28 + 2, {}},  // the hook count
      {cyl + 12, {"While parsing field 'radius' in CylSphere"}},
      {cyl + 4, {"While parsing field 'y' in Vector3", "While parsing field 'origin' in CylSphere"}},
      {cyl + 16 + 3, {"While parsing field 'height' in CylSphere"}},
      {cyl + 24 + 6, {}},  // the record's own radius: no frame
      {cyl + 24 + 16 + 4, {"While parsing field 'y' in Vector3", "While parsing field 'center' in Sphere"}},
      {light + 28, {"While parsing field 'color' in LightInfo"}},
      {light + 40, {"While parsing field 'cone_angle' in LightInfo"}},
      {light + 0,
       {"While parsing field 'x' in Vector3", "While parsing field 'origin' in Frame",
        "While parsing field 'viewer_space_location' in LightInfo"}},
      {full.size() - 1, {}},
  };
  for (const auto& c : cases) {
    auto m = unpack(cut(full, c.size));
    ASSERT_FALSE(m) << c.size;
    // Every cut fails with the same end-of-data message; only the frames around it differ.
    EXPECT_EQ(m.error().failure(), "failed to fill whole buffer") << c.size;
    EXPECT_EQ(frame_messages(m.error()), c.frames) << c.size;
  }
  // Every proper prefix of the record must fail, not only the cut points listed above.
  for (std::size_t size = 0; size < full.size(); ++size) EXPECT_FALSE(unpack(cut(full, size))) << size;
}

TEST(SetupModel, HugeCountsEndInEndOfData) {
  SetupModelFields fields;
  const Bytes base = setup_model_bytes(fields);
  // Offset 8 is the part count; the five other counts follow at 4-byte steps from head_size(0, 0)
  // = 12.
  const std::size_t counts = head_size(0, 0);  // holding, connection, placement, cylinder, sphere counts
  for (std::size_t count_at : {std::size_t{8}, counts, counts + 4, counts + 8, counts + 12, counts + 16}) {
    Bytes bytes = base;
    const bool placement = count_at == counts + 8;
    // The placement count gets 0x7FFFFFFF because 0xFFFFFFFF would read as -1 and fail as negative
    // instead of running out of data.
    testing::patch_u32(bytes, count_at, placement ? 0x7FFFFFFF : 0xFFFFFFFF);
    // The placement count is signed; cut the record after it so that the
    // placements run out of bytes rather than into the following fields.
    if (placement) bytes.resize(count_at + 4 + 6);
    auto m = unpack(bytes);
    ASSERT_FALSE(m) << count_at;
    EXPECT_EQ(m.error().failure(), "failed to fill whole buffer") << count_at;
  }
}

// SetupModelParts against SetupModel::unpack: on whole records and every
// truncation, both succeed or both fail alike, and they read the same parts.
TEST(SetupModelParts, FailsWhereUnpackFailsAndReadsTheSameParts) {
  SetupModelFields full;
  full.flags = 0x3;
  full.parts = {0x01000010, 0x01000011, 0x01000010};
  full.holding_locations = {{1, 0}, {2, 1}};
  full.connection_points = {{9, 1}};
  full.placements = {{0x65, {{1, 7, {1, 2, 3, 4}}, {5, 0, {0x01, 0x12, 0x80, 0x34, 0x12}}}}, {0x66, {}}};
  full.cyl_spheres = 2;
  full.spheres = 1;
  full.light_keys = {4};
  SetupModelFields bare;
  bare.parts = {0x01000001};
  SetupModelFields negative = bare;
  negative.placement_count = -1;
  SetupModelFields unknown_hook = bare;
  unknown_hook.placements = {{1, {{0, 0, {}}, {27, 0, {}}}}};
  // Four records: a full one, a bare one, one with a negative placement count and one with an
  // unknown hook, each tried at every prefix length up to its whole size.
  for (const SetupModelFields& fields : {full, bare, negative, unknown_hook}) {
    const Bytes bytes = setup_model_bytes(fields);
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
      const Bytes prefix = cut(bytes, size);
      const auto setup = unpack(prefix);
      ByteCursor cursor(prefix);
      const auto parts = SetupModelParts::read(cursor);
      ASSERT_EQ(parts.has_value(), setup.has_value()) << fields.parts.size() << ", " << size << " of " << bytes.size();
      if (setup) {
        EXPECT_EQ(parts->parts, setup->parts);
      } else {
        // On failure only the error kind must match between the two readers.
        EXPECT_EQ(parts.error().kind(), setup.error().kind()) << size;
      }
    }
  }
}

}  // namespace
}  // namespace tarnvale
