/*
 * Parses setup model records: parts with optional parent indices and scales, two location tables,
 * placement frames with animation hooks, collision shapes, lights and default ids.
 * SetupModel::unpack reads all of it. SetupModelParts::read keeps only the part ids and must skip
 * exactly the same bytes, so both share the size constants and hook helpers. Hooks are the one
 * variable-size piece: read_hook_header checks the type, then skip_hook_rest steps over a payload
 * found by type plus padding to 4 bytes from the hook's start.
 */
#include "tarnvale/dat/file_type/setup_model.hpp"

#include <array>

#include <fmt/format.h>

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/read_map.hpp"

namespace tarnvale {

namespace {

// Encoded sizes. A frame is 28 bytes. Map entries are a u32 key plus a value: a 32-byte location
// (u32 part id and a frame) or a 44-byte light (frame, u32 colour and three floats).
constexpr std::size_t kFrameSize = 28;
constexpr std::size_t kHookHeaderSize = 8;
constexpr std::size_t kLocationEntrySize = 4 + 32;
constexpr std::size_t kLightEntrySize = 4 + 44;

// Payload bytes by hook type; type 5 is variable (see hook_payload_length).
constexpr std::array<std::uint8_t, AnimationHook::kMaxType + 1> kPayloadLength = {
    0, 4, 4, 28, 0, 0, 4, 16, 12, 16, 12, 16, 8, 40, 4, 4, 4, 0, 4, 8, 12, 16, 12, 8, 12, 4, 40};
// Type 5 has 0 in the table because skip_payload never looks it up there.
constexpr std::uint32_t kVariableHookType = 5;

// Steps over the payload of a hook of the given type: type 5 is a byte and a
// u16 word, plus a second word when the first has bit 0x8000 set.
ReadResult<void> skip_payload(ByteCursor& cursor, std::uint32_t hook_type) {
  // hook_type must already be at most kMaxType; read_hook_header checks this, which keeps the
  // table index in range.
  if (hook_type != kVariableHookType) return cursor.skip(kPayloadLength[hook_type]);
  (void)TRY(cursor.read<std::uint8_t>());
  const auto word = TRY(cursor.read<std::uint16_t>());
  // Word 0x8001 has bit 0x8000 set, so a second u16 follows and the payload is 5 bytes; word
  // 0x0001 gives 3 bytes.
  if (word & 0x8000) (void)TRY(cursor.read<std::uint16_t>());
  return {};
}

// Maps a stored 0 to an empty optional, so callers see absence instead of id 0.
std::optional<std::uint32_t> nonzero(std::uint32_t id) {
  return id == 0 ? std::nullopt : std::optional(id);
}

// A hook's type and param; a type without a known payload length fails.
struct HookHeader {
  std::uint32_t type = 0;
  std::uint32_t param = 0;
};

ReadResult<HookHeader> read_hook_header(ByteCursor& cursor) {
  HookHeader h;
  h.type = TRY(cursor.read<std::uint32_t>());
  h.param = TRY(cursor.read<std::uint32_t>());
  // Rejected before skip_payload indexes kPayloadLength with the type. The reported position is
  // just after the 8 header bytes.
  if (h.type > AnimationHook::kMaxType) {
    return std::unexpected(
        ReadError::custom(fmt::format("Unsupported AnimationHook type: 0x{:08X}", h.type), cursor.position()));
  }
  return h;
}

// The payload and the padding to a multiple of 4 bytes from the hook's start.
ReadResult<void> skip_hook_rest(ByteCursor& cursor, std::size_t start, std::uint32_t hook_type) {
  (void)TRY(skip_payload(cursor, hook_type));
  // Pads by (4 - consumed % 4) % 4. A type 5 hook with a 3-byte payload has consumed 11 bytes, so
  // 1 padding byte brings it to 12; a hook already at a multiple of 4 adds 0.
  return cursor.skip((4 - (cursor.position() - start) % 4) % 4);
}

// A u32 count followed by that many u32-keyed LocationType entries of 36 bytes each.
ReadResult<std::unordered_map<std::uint32_t, LocationType>> read_locations(ByteCursor& cursor) {
  const auto count = TRY(cursor.read<std::uint32_t>());
  return read_map(cursor, count, kLocationEntrySize, read_num<std::uint32_t>, LocationType::read);
}

}  // namespace

ReadResult<LocationType> LocationType::read(ByteCursor& cursor) {
  RecordReader r(cursor, "LocationType");
  LocationType l;
  l.part_id = TRY(r.u32("part_id"));
  l.frame = TRY(r.field("frame", Frame::read));
  return l;
}

ReadResult<CylSphere> CylSphere::read(ByteCursor& cursor) {
  RecordReader r(cursor, "CylSphere");
  CylSphere s;
  s.origin = TRY(r.field("origin", Vector3::read));
  s.radius = TRY(r.f32("radius"));
  s.height = TRY(r.f32("height"));
  return s;
}

ReadResult<LightInfo> LightInfo::read(ByteCursor& cursor) {
  RecordReader r(cursor, "LightInfo");
  LightInfo l;
  l.viewer_space_location = TRY(r.field("viewer_space_location", Frame::read));
  l.color = TRY(r.u32("color"));
  l.intensity = TRY(r.f32("intensity"));
  l.falloff = TRY(r.f32("falloff"));
  l.cone_angle = TRY(r.f32("cone_angle"));
  return l;
}

ReadResult<AnimationHook> AnimationHook::read(ByteCursor& cursor) {
  // The start is taken before the header because padding is measured from the hook's first byte.
  const std::size_t start = cursor.position();
  AnimationHook h;
  const HookHeader header = TRY(read_hook_header(cursor));
  h.hook_type = header.type;
  h.param = header.param;
  (void)TRY(skip_hook_rest(cursor, start, h.hook_type));
  // The payload keeps everything after the 8-byte header up to the cursor, padding included. A
  // type 1 hook stores 4 bytes; a type 5 hook with one word stores 3 bytes plus 1 padding byte.
  const auto payload = cursor.data().subspan(start + kHookHeaderSize, cursor.position() - start - kHookHeaderSize);
  h.payload.assign(payload.begin(), payload.end());
  return h;
}

ReadResult<PlacementType> PlacementType::read(ByteCursor& cursor, std::uint32_t part_count) {
  PlacementType p;
  // A placement has no frame count of its own: it stores one frame per part of the setup.
  p.frames = TRY(read_list(cursor, part_count, kFrameSize, Frame::read));
  const auto hook_count = TRY(cursor.read<std::uint32_t>());
  // kHookHeaderSize is only a lower bound per hook, since payload sizes vary.
  p.hooks = TRY(read_list(cursor, hook_count, kHookHeaderSize, AnimationHook::read));
  return p;
}

ReadResult<SetupModel> SetupModel::unpack(ByteCursor& cursor) {
  SetupModel m;
  m.id = TRY(cursor.read<std::uint32_t>());
  m.flags = TRY(cursor.read<std::uint32_t>());
  const auto part_count = TRY(cursor.read<std::uint32_t>());
  m.parts = TRY(read_list(cursor, part_count, 4, read_num<std::uint32_t>));
  // Parent indices and default scales, when present, also hold exactly one entry per part.
  if (m.flags & kHasParentIndices) m.parent_indices = TRY(read_list(cursor, part_count, 4, read_num<std::uint32_t>));
  if (m.flags & kHasDefaultScales) m.default_scales = TRY(read_list(cursor, part_count, 12, Vector3::read));
  // Holding locations come first, then connection points, both in the same map layout.
  m.holding_locations = TRY(read_locations(cursor));
  m.connection_points = TRY(read_locations(cursor));

  // Read signed and refused when negative, with the model id in the message. The checked value is
  // then cast to u32 for read_map.
  const auto placement_count = TRY(cursor.read<std::int32_t>());
  if (placement_count < 0) {
    return std::unexpected(ReadError::custom(
        fmt::format("SetupModel 0x{:08X} declared negative placement count {}", m.id, placement_count),
        cursor.position()));
  }
  // The lower bound per placement is a u32 key, one 28-byte frame per part and a u32 hook count.
  // With 3 parts this is 4 + 84 + 4 = 92 bytes.
  const std::size_t placement_size = 4 + std::size_t{part_count} * kFrameSize + 4;
  // The lambda captures part_count because PlacementType::read needs it and read_map passes only
  // the cursor.
  m.placement_frames = TRY(read_map(cursor, static_cast<std::uint32_t>(placement_count), placement_size,
                                    read_num<std::uint32_t>,
                                    [&](ByteCursor& c) { return PlacementType::read(c, part_count); }));

  const auto cyl_count = TRY(cursor.read<std::uint32_t>());
  // A CylSphere is 20 bytes: a 12-byte origin, then radius and height.
  m.cyl_spheres = TRY(read_list(cursor, cyl_count, 20, CylSphere::read));
  const auto sphere_count = TRY(cursor.read<std::uint32_t>());
  m.spheres = TRY(read_list(cursor, sphere_count, 16, Sphere::read));
  m.height = TRY(cursor.read<float>());
  m.radius = TRY(cursor.read<float>());
  m.step_up_height = TRY(cursor.read<float>());
  m.step_down_height = TRY(cursor.read<float>());
  m.sorting_sphere = TRY(Sphere::read(cursor));
  m.selection_sphere = TRY(Sphere::read(cursor));
  const auto light_count = TRY(cursor.read<std::uint32_t>());
  m.lights = TRY(read_map(cursor, light_count, kLightEntrySize, read_num<std::uint32_t>, LightInfo::read));

  // Five trailing default ids, each empty when stored as 0.
  m.default_animation_id = nonzero(TRY(cursor.read<std::uint32_t>()));
  m.default_script_id = nonzero(TRY(cursor.read<std::uint32_t>()));
  m.default_motion_table_id = nonzero(TRY(cursor.read<std::uint32_t>()));
  m.default_sound_table_id = nonzero(TRY(cursor.read<std::uint32_t>()));
  m.default_script_table_id = nonzero(TRY(cursor.read<std::uint32_t>()));
  return m;
}

// Keeps only the part ids and steps over the rest by the sizes unpack reads, so the cursor ends at
// the same place. Hooks have no fixed size, so each header is read and its rest skipped exactly as
// in AnimationHook::read.
ReadResult<SetupModelParts> SetupModelParts::read(ByteCursor& cursor) {
  constexpr std::size_t kVector3Size = 12;
  constexpr std::size_t kSphereSize = 16;
  constexpr std::size_t kCylSphereSize = 20;
  SetupModelParts m;
  const auto id = TRY(cursor.read<std::uint32_t>());
  const auto flags = TRY(cursor.read<std::uint32_t>());
  const auto part_count = TRY(cursor.read<std::uint32_t>());
  m.parts = TRY(read_list(cursor, part_count, 4, read_num<std::uint32_t>));
  // part_count is widened to size_t before multiplying, so the product is not computed in 32 bits.
  if (flags & SetupModel::kHasParentIndices) (void)TRY(cursor.skip(std::size_t{part_count} * 4));
  if (flags & SetupModel::kHasDefaultScales) (void)TRY(cursor.skip(std::size_t{part_count} * kVector3Size));
  // Each table is a u32 count followed by 36-byte entries.
  for (int table = 0; table < 2; ++table) {  // holding locations, connection points
    const auto count = TRY(cursor.read<std::uint32_t>());
    (void)TRY(cursor.skip(std::size_t{count} * kLocationEntrySize));
  }

  const auto placement_count = TRY(cursor.read<std::int32_t>());
  if (placement_count < 0) {
    return std::unexpected(ReadError::custom(
        fmt::format("SetupModel 0x{:08X} declared negative placement count {}", id, placement_count),
        cursor.position()));
  }
  // Negative counts were refused above, and a count of 0 runs no iterations.
  for (std::int32_t i = 0; i < placement_count; ++i) {
    (void)TRY(cursor.skip(4 + std::size_t{part_count} * kFrameSize));  // key, frames
    const auto hook_count = TRY(cursor.read<std::uint32_t>());
    for (std::uint32_t k = 0; k < hook_count; ++k) {
      const std::size_t start = cursor.position();
      const HookHeader header = TRY(read_hook_header(cursor));
      (void)TRY(skip_hook_rest(cursor, start, header.type));
    }
  }

  const auto cyl_count = TRY(cursor.read<std::uint32_t>());
  (void)TRY(cursor.skip(std::size_t{cyl_count} * kCylSphereSize));
  const auto sphere_count = TRY(cursor.read<std::uint32_t>());
  (void)TRY(cursor.skip(std::size_t{sphere_count} * kSphereSize));
  (void)TRY(cursor.skip(4 * 4 + 2 * kSphereSize));  // heights and radius, sorting and selection spheres
  // Light entries are skipped at 44 bytes plus the key each, then the five u32 default ids (20
  // bytes) close the record.
  const auto light_count = TRY(cursor.read<std::uint32_t>());
  (void)TRY(cursor.skip(std::size_t{light_count} * kLightEntrySize));
  (void)TRY(cursor.skip(5 * 4));  // default ids
  return m;
}

}  // namespace tarnvale
