#include "tarnvale/dat/graphics.hpp"

#include <algorithm>
#include <functional>

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/packed.hpp"
#include "tarnvale/dat/read_map.hpp"
#include "file_type/unaligned_load.hpp"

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

ReadResult<void> CVertexArray::skip(ByteCursor& cursor) {
  const auto vertex_type = TRY(cursor.read<std::uint32_t>());
  const auto count = TRY(cursor.read<std::uint32_t>());
  if (vertex_type != 1) return {};
  for (std::uint32_t i = 0; i < count; ++i) {
    // The fixed part of an entry, checked at once: it is there exactly
    // when each of its fields' reads would succeed.
    const std::uint8_t* entry = cursor.data().data() + cursor.position();
    (void)TRY(cursor.skip(kMinVertexEntrySize));  // id, num_uvs, origin, normal
    (void)TRY(cursor.skip(load_u16(entry + 2) * kVec2DuvSize));
  }
  return {};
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

namespace {

// One entry of a polygon map as read_polygon_map reads it: the id and the
// polygon's fixed part are checked at once (they are there exactly when
// each of their fields' reads would succeed), its lists stepped over under
// Polygon::read's conditions.
ReadResult<PolygonSides> read_entry_sides(ByteCursor& cursor) {
  const std::uint8_t* entry = cursor.data().data() + cursor.position();
  (void)TRY(cursor.skip(kMinPolygonEntrySize));
  const PolygonSides p{.id = load_u16(entry),
                       .pos_surface = load_le<std::int16_t>(entry + 8),
                       .neg_surface = load_le<std::int16_t>(entry + 10)};
  const std::size_t n = entry[2];
  const std::uint8_t flags = entry[3];
  const std::uint32_t sides_mode = load_u32(entry + 4);
  (void)TRY(cursor.skip(n * sizeof(std::uint16_t)));
  if (n > 0 && (flags & Polygon::kNoPosUvs) == 0) (void)TRY(cursor.skip(n));
  if (n > 0 && (flags & Polygon::kNoNegUvs) == 0 && sides_mode == Polygon::kSeparateNegSide) (void)TRY(cursor.skip(n));
  return p;
}

// Keeps the entry read last of each id, as the map does; ids are nearly
// always stored ascending and unique, which needs no sorting.
void keep_last_of_each_id(std::vector<PolygonSides>& polygons) {
  auto ascending = [](const PolygonSides& a, const PolygonSides& b) { return a.id < b.id; };
  if (std::ranges::adjacent_find(polygons, std::not_fn(ascending)) == polygons.end()) return;
  std::vector<std::pair<std::uint16_t, std::size_t>> order;  // (id, position read)
  order.reserve(polygons.size());
  for (std::size_t i = 0; i < polygons.size(); ++i) order.emplace_back(polygons[i].id, i);
  std::ranges::sort(order);
  std::vector<PolygonSides> kept;
  kept.reserve(polygons.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k + 1 == order.size() || order[k + 1].first != order[k].first) kept.push_back(polygons[order[k].second]);
  }
  polygons = std::move(kept);
}

}  // namespace

ReadResult<std::vector<PolygonSides>> read_polygon_sides(ByteCursor& cursor) {
  const auto count = TRY(read_compressed_u32(cursor));
  std::vector<PolygonSides> polygons;
  polygons.reserve(cursor.bounded_capacity(count, kMinPolygonEntrySize));
  for (std::uint32_t i = 0; i < count; ++i) polygons.push_back(TRY(read_entry_sides(cursor)));
  keep_last_of_each_id(polygons);
  return polygons;
}

ReadResult<void> skip_polygon_map(ByteCursor& cursor) {
  const auto count = TRY(read_compressed_u32(cursor));
  for (std::uint32_t i = 0; i < count; ++i) (void)TRY(read_entry_sides(cursor));
  return {};
}

}  // namespace tarnvale
