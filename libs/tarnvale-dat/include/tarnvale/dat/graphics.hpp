#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/math.hpp"
#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// A position with an orientation: 28 bytes, origin then orientation.
struct Frame {
  Vector3 origin;
  Quaternion orientation;
  static ReadResult<Frame> read(ByteCursor& cursor);
};

// A texture coordinate pair.
struct Vec2Duv {
  float u = 0, v = 0;
  static ReadResult<Vec2Duv> read(ByteCursor& cursor);
};

// One mesh vertex: u16 uv count, position, normal, then the uv pairs.
struct SWVertex {
  std::uint16_t num_uvs = 0;
  Vector3 origin;
  Vector3 normal;
  std::vector<Vec2Duv> uvs;
  static ReadResult<SWVertex> read(ByteCursor& cursor);
};

// The vertices of a graphics object. Only vertex type 1 stores vertices
// (u16 id + SWVertex each); for any other type the count is read and
// nothing follows.
struct CVertexArray {
  std::uint32_t vertex_type = 0;
  std::unordered_map<std::uint16_t, SWVertex> vertices;
  static ReadResult<CVertexArray> read(ByteCursor& cursor);
  // Steps over the array as read() reads it, building nothing; fails
  // exactly where read() fails.
  static ReadResult<void> skip(ByteCursor& cursor);
};

// One polygon: 10 fixed bytes, the vertex ids, then up to two uv index
// lists of one byte per corner. The positive list is absent when flag 0x04
// is set; the negative list exists only with sides_mode 2 and flag 0x08
// clear. Surfaces are indexes into the owning object's surface list.
struct Polygon {
  static constexpr std::uint8_t kNoPosUvs = 0x04;
  static constexpr std::uint8_t kNoNegUvs = 0x08;
  static constexpr std::uint32_t kSeparateNegSide = 2;

  std::uint8_t num_vertices = 0;
  std::uint8_t flags = 0;
  std::uint32_t sides_mode = 0;
  std::int16_t pos_surface = 0;
  std::int16_t neg_surface = 0;
  std::vector<std::uint16_t> vertex_ids;
  std::vector<std::uint8_t> pos_uv_indices;
  std::vector<std::uint8_t> neg_uv_indices;
  static ReadResult<Polygon> read(ByteCursor& cursor);
};

// A packed count of (u16 polygon id, Polygon) entries; a repeated id keeps
// the polygon read last.
ReadResult<std::unordered_map<std::uint16_t, Polygon>> read_polygon_map(ByteCursor& cursor);

// What a polygon says about surfaces: its id and the surface indexes of its
// two sides.
struct PolygonSides {
  std::uint16_t id = 0;
  std::int16_t pos_surface = 0;
  std::int16_t neg_surface = 0;
};

// The same polygon map as read_polygon_map reads it, keeping only the sides
// (one entry per id, the one read last, ascending by id) and stepping over
// the rest; fails exactly where read_polygon_map fails.
ReadResult<std::vector<PolygonSides>> read_polygon_sides(ByteCursor& cursor);
// Steps over a polygon map; fails exactly where read_polygon_map fails.
ReadResult<void> skip_polygon_map(ByteCursor& cursor);

}  // namespace tarnvale
