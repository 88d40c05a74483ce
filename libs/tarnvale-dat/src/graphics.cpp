#include "tarnvale/dat/graphics.hpp"

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/packed.hpp"
#include "tarnvale/dat/read_map.hpp"

namespace tarnvale {

namespace {

constexpr std::size_t kVec2DuvSize = 8;
constexpr std::size_t kMinVertexEntrySize = 2 + 26;   // id + SWVertex without uvs
constexpr std::size_t kMinPolygonEntrySize = 2 + 10;  // id + Polygon without lists

}  // namespace

ReadResult<Frame> Frame::read(ByteCursor& cursor) {
  RecordReader r(cursor, "Frame");
  Frame f;
  f.origin = TRY(r.field("origin", Vector3::read));
  f.orientation = TRY(r.field("orientation", Quaternion::read));
  return f;
}

ReadResult<Vec2Duv> Vec2Duv::read(ByteCursor& cursor) {
  RecordReader r(cursor, "Vec2Duv");
  Vec2Duv uv;
  uv.u = TRY(r.f32("u"));
  uv.v = TRY(r.f32("v"));
  return uv;
}

ReadResult<SWVertex> SWVertex::read(ByteCursor& cursor) {
  RecordReader r(cursor, "SWVertex");
  SWVertex v;
  v.num_uvs = TRY(r.u16("num_uvs"));
  v.origin = TRY(r.field("origin", Vector3::read));
  v.normal = TRY(r.field("normal", Vector3::read));
  v.uvs = TRY(r.field("uvs", [&](ByteCursor& c) { return read_list(c, v.num_uvs, kVec2DuvSize, Vec2Duv::read); }));
  return v;
}

ReadResult<CVertexArray> CVertexArray::read(ByteCursor& cursor) {
  CVertexArray a;
  a.vertex_type = TRY(cursor.read<std::uint32_t>());
  const auto count = TRY(cursor.read<std::uint32_t>());
  if (a.vertex_type == 1) {
    a.vertices = TRY(read_map(cursor, count, kMinVertexEntrySize, read_num<std::uint16_t>, SWVertex::read));
  }
  return a;
}

ReadResult<Polygon> Polygon::read(ByteCursor& cursor) {
  Polygon p;
  p.num_vertices = TRY(cursor.read<std::uint8_t>());
  p.flags = TRY(cursor.read<std::uint8_t>());
  p.sides_mode = TRY(cursor.read<std::uint32_t>());
  p.pos_surface = TRY(cursor.read<std::int16_t>());
  p.neg_surface = TRY(cursor.read<std::int16_t>());
  const std::size_t n = p.num_vertices;
  p.vertex_ids = TRY(read_list(cursor, n, sizeof(std::uint16_t), read_num<std::uint16_t>));
  if (n > 0 && (p.flags & kNoPosUvs) == 0) {
    p.pos_uv_indices = TRY(read_list(cursor, n, 1, read_num<std::uint8_t>));
  }
  if (n > 0 && (p.flags & kNoNegUvs) == 0 && p.sides_mode == kSeparateNegSide) {
    p.neg_uv_indices = TRY(read_list(cursor, n, 1, read_num<std::uint8_t>));
  }
  return p;
}

ReadResult<std::unordered_map<std::uint16_t, Polygon>> read_polygon_map(ByteCursor& cursor) {
  const auto count = TRY(read_compressed_u32(cursor));
  return read_map(cursor, count, kMinPolygonEntrySize, read_num<std::uint16_t>, Polygon::read);
}

}  // namespace tarnvale
