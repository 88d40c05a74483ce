#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/math.hpp"
#include "tarnvale/common/read_error.hpp"
#include "tarnvale/dat/graphics.hpp"

namespace tarnvale {

// A named attachment point on one part.
struct LocationType {
  std::uint32_t part_id = 0;
  Frame frame;
  static ReadResult<LocationType> read(ByteCursor& cursor);  // 32 bytes
};

struct CylSphere {
  Vector3 origin;
  float radius = 0;
  float height = 0;
  static ReadResult<CylSphere> read(ByteCursor& cursor);  // 20 bytes
};

struct LightInfo {
  Frame viewer_space_location;
  std::uint32_t color = 0;
  float intensity = 0;
  float falloff = 0;
  float cone_angle = 0;
  static ReadResult<LightInfo> read(ByteCursor& cursor);  // 44 bytes
};

// An animation hook: type, parameter and a payload whose length the type
// fixes (type 5 has 3 or 5 bytes), padded to a multiple of 4 bytes counted
// from the hook's first byte. The payload keeps its padding, undecoded.
struct AnimationHook {
  static constexpr std::uint32_t kMaxType = 26;

  std::uint32_t hook_type = 0;
  std::uint32_t param = 0;
  std::vector<std::uint8_t> payload;
  static ReadResult<AnimationHook> read(ByteCursor& cursor);
};

// One placement: a frame per part, then its hooks.
struct PlacementType {
  std::vector<Frame> frames;
  std::vector<AnimationHook> hooks;
  static ReadResult<PlacementType> read(ByteCursor& cursor, std::uint32_t part_count);
};

// A multi-part object of the portal archive: the graphics objects of its
// parts, keyed placements, locations, shapes, lights and default ids.
struct SetupModel {
  static constexpr std::uint32_t kHasParentIndices = 0x1;
  static constexpr std::uint32_t kHasDefaultScales = 0x2;

  std::uint32_t id = 0;
  std::uint32_t flags = 0;
  std::vector<std::uint32_t> parts;
  std::vector<std::uint32_t> parent_indices;
  std::vector<Vector3> default_scales;
  std::unordered_map<std::uint32_t, LocationType> holding_locations;
  std::unordered_map<std::uint32_t, LocationType> connection_points;
  std::unordered_map<std::uint32_t, PlacementType> placement_frames;
  std::vector<CylSphere> cyl_spheres;
  std::vector<Sphere> spheres;
  float height = 0;
  float radius = 0;
  float step_up_height = 0;
  float step_down_height = 0;
  Sphere sorting_sphere;
  Sphere selection_sphere;
  std::unordered_map<std::uint32_t, LightInfo> lights;
  std::optional<std::uint32_t> default_animation_id;
  std::optional<std::uint32_t> default_script_id;
  std::optional<std::uint32_t> default_motion_table_id;
  std::optional<std::uint32_t> default_sound_table_id;
  std::optional<std::uint32_t> default_script_table_id;

  static ReadResult<SetupModel> unpack(ByteCursor& cursor);
};

// What a count of surface references needs of a setup model: its parts.
// Everything else is stepped over with the reads SetupModel::unpack makes
// (hook types and the placement count checked alike), so this fails exactly
// when unpack fails, without building the placements, shapes or lights.
struct SetupModelParts {
  std::vector<std::uint32_t> parts;

  static ReadResult<SetupModelParts> read(ByteCursor& cursor);
};

}  // namespace tarnvale
