#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/math.hpp"
#include "tarnvale/common/read_error.hpp"
#include "tarnvale/dat/graphics.hpp"
#include "tarnvale/dat/physics.hpp"

namespace tarnvale {

// One mesh of the portal archive: its surface list, its vertices and up to
// two polygon sets, each followed by a BSP tree over it. The flags say which
// sections are stored; an absent section has no bytes at all.
struct GfxObj {
  static constexpr std::uint32_t kHasPhysics = 0x1;
  static constexpr std::uint32_t kHasDrawing = 0x2;
  static constexpr std::uint32_t kHasExtraId = 0x8;

  std::uint32_t id = 0;
  std::uint32_t flags = 0;
  std::vector<std::uint32_t> surfaces;
  CVertexArray vertex_array;
  std::unordered_map<std::uint16_t, Polygon> physics_polygons;
  std::optional<BspNode> physics_bsp;
  Vector3 reference_point;
  std::unordered_map<std::uint16_t, Polygon> drawing_polygons;
  std::optional<BspNode> drawing_bsp;
  std::optional<std::uint32_t> extra_id;

  static ReadResult<GfxObj> unpack(ByteCursor& cursor);
};

// What a count of surface references needs of a graphics object: its
// surface list and the sides of its drawing polygons (one per polygon id,
// the one read last, as GfxObj keeps them). Read without building the
// vertices, the physics polygons or either BSP tree: those are stepped over
// with the same reads GfxObj::unpack makes and the trees' depth limit, so
// this fails exactly when unpack fails, at a fraction of the cost.
struct GfxObjDrawingSides {
  std::vector<std::uint32_t> surfaces;
  std::vector<PolygonSides> drawing_polygons;

  static ReadResult<GfxObjDrawingSides> read(ByteCursor& cursor);
};

}  // namespace tarnvale
