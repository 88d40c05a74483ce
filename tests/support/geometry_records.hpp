#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "byte_writer.hpp"
#include "tarnvale/common/math.hpp"
#include "tarnvale/dat/physics.hpp"

namespace tarnvale::testing {

// Builders that write the geometry records field by field, so tests and
// the demo generator can describe a record by its content and get bytes
// laid out exactly as the readers expect.

using Bytes = std::vector<std::uint8_t>;

void put_vector3(ByteWriter& w, Vector3 v);
void put_quaternion(ByteWriter& w, Quaternion q);
void put_plane(ByteWriter& w, Plane p);
void put_sphere(ByteWriter& w, Sphere s);
// A frame (28 bytes); the default is the origin with the identity rotation.
void put_frame(ByteWriter& w, Vector3 origin = {}, Quaternion orientation = {1, 0, 0, 0});

// A packed integer in the given form (1, 2 or 4 bytes; 0 picks the shortest).
void put_compressed_u32(ByteWriter& w, std::uint32_t value, int width = 0);

// A BSP node and its subtree. The code decides the layout: "LEAF", "PORT"
// (children[0] and [1] are its two children) or anything else for an
// internal node, whose children are written in order after the plane (the
// test chooses them to match the letters, or not).
struct BspFields {
  std::string code = "LEAF";
  std::uint32_t leaf_index = 0;
  std::uint32_t solid = 0;
  std::vector<std::uint16_t> polygons{};
  std::vector<std::pair<std::uint16_t, std::uint16_t>> portals{};  // (portal_index, poly_id)
  std::vector<BspFields> children{};
};
void put_bsp(ByteWriter& w, const BspFields& node, BspTreeKind kind);

// A polygon; its uv index lists are written by the same presence rules as
// the reader uses, with the values 0, 1, 2, ...
struct PolygonFields {
  std::uint16_t id = 0;
  std::uint8_t flags = 0;
  std::uint32_t sides_mode = 1;
  std::int16_t pos_surface = 0;
  std::int16_t neg_surface = -1;
  std::vector<std::uint16_t> vertex_ids{};
};
void put_polygon(ByteWriter& w, const PolygonFields& p);  // without its id

struct VertexFields {
  std::uint16_t id = 0;
  std::uint16_t num_uvs = 0;
};

// A graphics object; sections are written only where flags asks for them.
struct GfxObjFields {
  std::uint32_t id = 0x01000001;
  std::uint32_t flags = 0x2;
  std::vector<std::uint32_t> surfaces{};
  std::uint32_t vertex_type = 1;
  std::vector<VertexFields> vertices{};  // count written always, entries only for type 1
  std::vector<PolygonFields> physics_polygons{};
  BspFields physics_bsp{};
  std::vector<PolygonFields> drawing_polygons{};
  BspFields drawing_bsp{};
  std::uint32_t extra_id = 0;
};
Bytes gfx_obj_bytes(const GfxObjFields& fields);

// A graphics object whose drawing polygons name the given surfaces: polygon
// i uses surface index i on its positive side only.
Bytes simple_gfx_obj(std::uint32_t id, const std::vector<std::uint32_t>& surfaces);

// An animation hook: type, param, then the payload bytes as given, padded
// with zeros to a multiple of 4 bytes from the hook's start.
struct HookFields {
  std::uint32_t type = 0;
  std::uint32_t param = 0;
  Bytes payload{};
};
void put_hook(ByteWriter& w, const HookFields& hook);

struct PlacementFields {
  std::uint32_t key = 0;
  std::vector<HookFields> hooks{};
};

// A setup model. parent_indices (0, 1, ...) and unit default scales are
// written when flags asks for them; placement_count overrides the count
// written before the placements.
struct SetupModelFields {
  std::uint32_t id = 0x02000001;
  std::uint32_t flags = 0;
  std::vector<std::uint32_t> parts{};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> holding_locations{};  // (key, part_id)
  std::vector<std::pair<std::uint32_t, std::uint32_t>> connection_points{};  // (key, part_id)
  std::vector<PlacementFields> placements{};
  std::optional<std::int32_t> placement_count{};
  std::uint32_t cyl_spheres = 0;
  std::uint32_t spheres = 0;
  std::vector<std::uint32_t> light_keys{};
  std::array<std::uint32_t, 5> default_ids{};
};
Bytes setup_model_bytes(const SetupModelFields& fields);

struct CellPortalFields {
  std::uint16_t flags = 0, polygon_id = 0, other_cell_id = 0, other_portal_id = 0;
};

// An environment cell; the static objects are written with flag 0x2, the
// restriction word with flag 0x8.
struct EnvCellFields {
  std::uint32_t id = 0;
  std::uint32_t flags = 0;
  std::uint32_t unknown = 0;
  std::vector<std::uint16_t> surfaces{};
  std::uint16_t environment_id = 0;
  std::uint16_t cell_structure = 0;
  std::vector<CellPortalFields> portals{};
  std::vector<std::uint16_t> visible_cells{};
  std::vector<std::uint32_t> static_objects{};
  std::uint32_t restriction_obj = 0;
};
Bytes env_cell_bytes(const EnvCellFields& fields);

struct PortalInternalFields {
  std::uint16_t flags = 0, other_cell_id = 0, other_portal_id = 0;
  std::vector<std::uint16_t> stab_list{};  // an odd count is followed by 2 padding bytes
};

struct BuildingFields {
  std::uint32_t model_id = 0;
  std::uint32_t num_leaves = 0;
  std::vector<PortalInternalFields> portals{};
};

// A landblock info record; the restriction table is written when pack_mask
// has bit 0x1.
struct LandblockInfoFields {
  std::uint32_t id = 0;
  std::uint32_t num_cells = 0;
  std::vector<std::uint32_t> objects{};
  std::uint16_t pack_mask = 0;
  std::vector<BuildingFields> buildings{};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> restrictions{};
};
Bytes landblock_info_bytes(const LandblockInfoFields& fields);

}  // namespace tarnvale::testing
