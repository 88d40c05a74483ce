/*
 * Checks Polygon::read and GfxObj::unpack on bytes built by the test writers. The Polygon tests
 * cover which UV index lists follow the vertex ids, signed surface indexes and bare failures. The
 * GfxObj tests cover the 29-byte minimum, sections chosen by flags in a fixed order, and maps
 * where a repeated id keeps its last entry. They also cover frames on truncated vertices, failure
 * on every truncation and huge announced counts. expect_drawing_sides_agree runs
 * GfxObjDrawingSides::read beside unpack over every prefix and requires the same outcome, the same
 * surfaces and the same sides for each polygon id.
 */
#include <gtest/gtest.h>

#include <map>

#include "byte_writer.hpp"
#include "frame_messages.hpp"
#include "geometry_records.hpp"
#include "tarnvale/dat/file_type/gfx_obj.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ByteWriter;
using testing::frame_messages;
using testing::gfx_obj_bytes;
using testing::GfxObjFields;
using testing::PolygonFields;
using Frames = std::vector<std::string>;

// consumed gets the cursor position after the read, whether or not it succeeded, so record lengths
// can be checked.
ReadResult<GfxObj> unpack(const Bytes& bytes, std::size_t* consumed = nullptr) {
  ByteCursor cursor(bytes);
  auto result = GfxObj::unpack(cursor);
  if (consumed) *consumed = cursor.position();
  return result;
}

// Serialises one polygon with no enclosing record, so Polygon::read can be tested on its own.
Bytes polygon_bytes(const PolygonFields& p) {
  ByteWriter w;
  testing::put_polygon(w, p);
  return w.take();
}

TEST(Polygon, UvListPresenceRules) {
  struct Case {
    std::uint8_t flags;
    std::uint32_t sides_mode;
    std::size_t vertices;
    std::size_t size;
    std::size_t pos_uvs;
    std::size_t neg_uvs;
  };
  // A polygon has a 10-byte head, then a 2-byte id per vertex and one byte per UV index; for three
  // vertices both lists give 10 + 6 + 3 + 3 = 22, one list 19 and none 16. In these cases flag 0x4
  // drops the positive list, and the negative list appears only with sides mode 2 and flag 0x8
  // clear. With no vertices the polygon is 10 bytes whatever the flags.
  const std::vector<Case> cases = {
      {0x00, 2, 3, 22, 3, 3}, {0x00, 1, 3, 19, 3, 0}, {0x0C, 2, 3, 16, 0, 0}, {0x04, 2, 3, 19, 0, 3},
      {0x08, 2, 3, 19, 3, 0}, {0x00, 0, 3, 19, 3, 0}, {0x00, 2, 0, 10, 0, 0}, {0xF3, 2, 0, 10, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::uint16_t> ids(c.vertices);
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint16_t>(10 + i);
    const Bytes bytes = polygon_bytes({0, c.flags, c.sides_mode, 4, -1, ids});
    ASSERT_EQ(bytes.size(), c.size);
    ByteCursor cursor(bytes);
    // Each buffer holds exactly one polygon, and the position check below proves that all of it
    // was read.
    const auto p = *Polygon::read(cursor);
    EXPECT_EQ(cursor.position(), c.size) << int(c.flags) << " " << c.sides_mode;
    EXPECT_EQ(p.vertex_ids, ids);
    EXPECT_EQ(p.pos_uv_indices.size(), c.pos_uvs);
    EXPECT_EQ(p.neg_uv_indices.size(), c.neg_uvs);
    EXPECT_EQ(p.flags, c.flags);
    EXPECT_EQ(p.sides_mode, c.sides_mode);
  }
}

TEST(Polygon, SurfaceIndexesAreSigned) {
  // Ten bytes with no vertices and sides mode 1; the last four are the surface indexes 0xFFFE and
  // 0xFFFF, which must read as -2 and -1, not 65534 and 65535.
  const Bytes bytes{0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
  ByteCursor cursor(bytes);
  const auto p = *Polygon::read(cursor);
  EXPECT_EQ(p.pos_surface, -2);
  EXPECT_EQ(p.neg_surface, -1);
}

TEST(Polygon, CutListsFailBareWithoutFrames) {
  const Bytes full = polygon_bytes({0, 0, 2, 0, 0, {1, 2, 3}});
  for (std::size_t size = 0; size < full.size(); ++size) {
    ByteCursor cursor(std::span<const std::uint8_t>(full).first(size));
    auto p = Polygon::read(cursor);
    ASSERT_FALSE(p) << size;
    // text() equal to the bare message shows that Polygon::read adds no frame line to a failure.
    EXPECT_EQ(p.error().text(), "failed to fill whole buffer") << size;
  }
}

TEST(GfxObj, MinimalRecordIsTwentyNineBytes) {
  GfxObjFields fields;
  fields.flags = 0;
  fields.vertex_type = 0;
  const Bytes bytes = gfx_obj_bytes(fields);
  // With flags 0 and vertex type 0 no optional section is written, so these 29 bytes are the fixed
  // fields, an empty vertex header and the reference point, which the extra-id test shows ending
  // at offset 29.
  ASSERT_EQ(bytes.size(), 29u);
  std::size_t consumed = 0;
  const auto g = *unpack(bytes, &consumed);
  EXPECT_EQ(consumed, 29u);
  EXPECT_EQ(g.id, 0x01000001u);
  EXPECT_TRUE(g.surfaces.empty());
  EXPECT_TRUE(g.physics_polygons.empty());
  EXPECT_TRUE(g.drawing_polygons.empty());
  EXPECT_FALSE(g.physics_bsp);
  EXPECT_FALSE(g.drawing_bsp);
  EXPECT_FALSE(g.extra_id);
}

TEST(GfxObj, SectionsFollowTheFlagsInFixedOrder) {
  GfxObjFields fields;
  // Every flag bit checked below is set at once, so each section must be read in its fixed place
  // for consumed to equal the record size.
  fields.flags = 0x1 | 0x2 | 0x4 | 0x8 | 0x100;
  fields.surfaces = {0x08000010, 0x08000020};
  fields.vertices = {{5, 2}, {6, 0}};
  fields.physics_polygons = {{1, 0x0C, 1, 0, 0, {5, 6, 5}}};
  fields.physics_bsp = {"LEAF", 3, 1, {1}, {}, {}};
  fields.drawing_polygons = {{2, 0, 2, 1, 0, {5, 6, 6}}, {3, 0, 1, 0, -1, {6, 5, 5}}};
  fields.drawing_bsp = {"BPIn", 0, 0, {2, 3}, {}, {{"LEAF", 4, 0, {}, {}, {}}}};
  fields.extra_id = 0xDEADBEEF;
  const Bytes bytes = gfx_obj_bytes(fields);
  std::size_t consumed = 0;
  auto result = unpack(bytes, &consumed);
  ASSERT_TRUE(result) << result.error().text();
  const auto& g = *result;
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_EQ(g.flags, fields.flags);
  EXPECT_EQ(g.surfaces, fields.surfaces);
  EXPECT_EQ(g.vertex_array.vertex_type, 1u);
  ASSERT_EQ(g.vertex_array.vertices.size(), 2u);
  // Vertices and polygons are maps keyed by their ids, hence at(5) rather than a position.
  EXPECT_EQ(g.vertex_array.vertices.at(5).uvs.size(), 2u);
  EXPECT_EQ(g.vertex_array.vertices.at(5).uvs[1].v, 0.25f);
  EXPECT_EQ(g.vertex_array.vertices.at(6).origin.z, 3.0f);
  ASSERT_EQ(g.physics_polygons.size(), 1u);
  EXPECT_EQ(g.physics_polygons.at(1).vertex_ids, (std::vector<std::uint16_t>{5, 6, 5}));
  ASSERT_TRUE(g.physics_bsp);
  // The physics tree is a leaf and the drawing tree an internal node; each carries its own polygon
  // ids.
  EXPECT_EQ(std::get<LeafNode>(g.physics_bsp->node).polygons, (std::vector<std::uint16_t>{1}));
  ASSERT_EQ(g.drawing_polygons.size(), 2u);
  // Polygon 2 has sides mode 2 and flags 0, so it has a negative UV list as long as its three
  // vertex ids.
  EXPECT_EQ(g.drawing_polygons.at(2).neg_uv_indices.size(), 3u);
  EXPECT_EQ(g.drawing_polygons.at(3).neg_surface, -1);
  ASSERT_TRUE(g.drawing_bsp);
  EXPECT_EQ(std::get<InternalNode>(g.drawing_bsp->node).polygons, (std::vector<std::uint16_t>{2, 3}));
  EXPECT_EQ(g.extra_id, 0xDEADBEEFu);
}

TEST(GfxObj, ExtraIdFollowsTheReferencePointDirectly) {
  GfxObjFields fields;
  fields.flags = 0x8;
  fields.vertex_type = 0;
  fields.extra_id = 77;
  const Bytes bytes = gfx_obj_bytes(fields);
  EXPECT_EQ(bytes.size(), 33u);
  // The 29-byte base record is followed directly by the 4-byte extra id at offset 29, for 33 bytes
  // in all.
  EXPECT_EQ(testing::peek_u32(bytes, 29), 77u);
  EXPECT_EQ(unpack(bytes)->extra_id, 77u);
}

TEST(GfxObj, EmptyPolygonSectionsStillReadTheirTrees) {
  GfxObjFields fields;
  fields.flags = 0x3;
  fields.vertex_type = 0;
  fields.physics_bsp = {"LEAF", 1, 0, {}, {}, {}};
  fields.drawing_bsp = {"LEAF", 2, 0, {}, {}, {}};
  const Bytes bytes = gfx_obj_bytes(fields);
  EXPECT_EQ(bytes.size(), 17u + 1u + 32u + 12u + 1u + 8u);
  const auto g = *unpack(bytes);
  // Flags 0x3 with empty polygon lists still read both trees, which is why leaf indexes 1 and 2
  // come back.
  EXPECT_EQ(std::get<LeafNode>(g.physics_bsp->node).leaf_index, 1u);
  EXPECT_EQ(std::get<LeafNode>(g.drawing_bsp->node).leaf_index, 2u);
}

TEST(GfxObj, OtherVertexTypesStoreOnlyTheCount) {
  GfxObjFields fields;
  fields.flags = 0;
  fields.vertex_type = 2;
  fields.vertices.resize(5);
  const Bytes bytes = gfx_obj_bytes(fields);
  // Five vertices of type 2 leave the size at the empty 29 bytes: only the count is written, and
  // unpack stores no vertices for it.
  EXPECT_EQ(bytes.size(), 29u);
  const auto g = *unpack(bytes);
  EXPECT_EQ(g.vertex_array.vertex_type, 2u);
  EXPECT_TRUE(g.vertex_array.vertices.empty());
}

TEST(GfxObj, RepeatedIdsKeepTheLastEntry) {
  GfxObjFields fields;
  fields.surfaces = {1, 2, 3};
  // Two vertices share id 4 and two drawing polygons share id 7; each map keeps the later entry,
  // which has one UV and positive surface 2.
  fields.vertices = {{4, 0}, {4, 1}};
  fields.drawing_polygons = {{7, 0, 1, 0, 0, {4}}, {7, 0, 1, 2, 1, {4}}};
  const auto g = *unpack(gfx_obj_bytes(fields));
  ASSERT_EQ(g.drawing_polygons.size(), 1u);
  EXPECT_EQ(g.drawing_polygons.at(7).pos_surface, 2);
  ASSERT_EQ(g.vertex_array.vertices.size(), 1u);
  EXPECT_EQ(g.vertex_array.vertices.at(4).num_uvs, 1u);
}

TEST(GfxObj, VertexFailuresCarrySwVertexFrames) {
  GfxObjFields fields;
  fields.flags = 0;
  fields.vertices = {{1, 2}};
  const Bytes full = gfx_obj_bytes(fields);
  // 4 for the id, 4 for the flags, 1 for the compressed surface count, 8 for the vertex type and
  // count and 2 for the vertex id: 19.
  const std::size_t vertex = 4 + 4 + 1 + 8 + 2;  // after the vertex id
  struct Case {
    std::size_t cut;
    Frames frames;
  };
  // An SWVertex body is num_uvs (2), origin (12), normal (12) and 8 bytes per UV, u then v. So the
  // cases cut num_uvs at +1, the origin's z at +10, the normal's x at +14 and the second UV's v at
  // +38. At +46 both UVs are read and the cut falls in the reference point's y. A cut inside the
  // vertex id gives no frames.
  const std::vector<Case> cases = {
      {vertex - 1, {}},
      {vertex + 1, {"While parsing field 'num_uvs' in SWVertex"}},
      {vertex + 2 + 8, {"While parsing field 'z' in Vector3", "While parsing field 'origin' in SWVertex"}},
      {vertex + 14, {"While parsing field 'x' in Vector3", "While parsing field 'normal' in SWVertex"}},
      {vertex + 26 + 8 + 4, {"While parsing field 'v' in Vec2Duv", "While parsing field 'uvs' in SWVertex"}},
      {vertex + 26 + 16 + 4, {"While parsing field 'y' in Vector3"}},  // reference_point has no frame of its own
  };
  for (const auto& c : cases) {
    auto g = unpack(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.cut)));
    ASSERT_FALSE(g) << c.cut;
    EXPECT_EQ(g.error().failure(), "failed to fill whole buffer") << c.cut;
    EXPECT_EQ(frame_messages(g.error()), c.frames) << c.cut;
  }
}

TEST(GfxObj, EveryTruncationFailsAsAWhole) {
  GfxObjFields fields;
  // 0xB sets 0x1, 0x2 and 0x8, with a PORT drawing tree of two leaves, so truncations land inside
  // every kind of section.
  fields.flags = 0xB;
  fields.surfaces = {0x08000001};
  fields.vertices = {{0, 1}};
  fields.physics_polygons = {{0, 0, 1, 0, 0, {0}}};
  fields.drawing_polygons = {{0, 0, 2, 0, 0, {0}}};
  fields.drawing_bsp = {"PORT", 0, 0, {0}, {{0, 0}}, {{"LEAF", 0, 0, {}, {}, {}}, {"LEAF", 1, 0, {}, {}, {}}}};
  const Bytes full = gfx_obj_bytes(fields);
  ASSERT_TRUE(unpack(full));
  for (std::size_t size = 0; size < full.size(); ++size) {
    EXPECT_FALSE(unpack(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)))) << size;
  }
}

TEST(GfxObj, HugeCountsDoNotReserveBeyondTheData) {
  ByteWriter w;
  // The compressed surface count right after the id and flags announces 0x3FFFFFFF surfaces with
  // nothing behind it; the text must be the bare end-of-data message.
  w.u32(1).u32(0x3);
  testing::put_compressed_u32(w, 0x3FFFFFFF);  // a billion surfaces announced
  const Bytes huge_surfaces = w.take();
  EXPECT_EQ(unpack(huge_surfaces).error().text(), "failed to fill whole buffer");

  ByteWriter v;
  // Zero surfaces, vertex type 1 and a vertex count of 0xFFFFFFFF, followed by a single 2-byte
  // vertex id.
  v.u32(1).u32(0).u8(0).u32(1).u32(0xFFFFFFFF).u16(0);
  EXPECT_FALSE(unpack(v.take()));

  ByteWriter p;
  // Flag 0x1, zero surfaces, vertex type 0 and zero vertices, then a huge compressed physics
  // polygon count.
  p.u32(1).u32(0x1).u8(0).u32(0).u32(0);
  testing::put_compressed_u32(p, 0x3FFFFFFF);
  EXPECT_FALSE(unpack(p.take()));
}

// GfxObjDrawingSides against GfxObj::unpack: on whole records and every
// truncation, both succeed or both fail, and they agree on the surfaces and
// on each drawing polygon's sides (the last of a repeated id).
void expect_drawing_sides_agree(const Bytes& bytes, const std::string& what) {
  for (std::size_t size = 0; size <= bytes.size(); ++size) {
    const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    const auto gfx = unpack(prefix);
    ByteCursor cursor(prefix);
    const auto sides = GfxObjDrawingSides::read(cursor);
    // The two readers must agree at every prefix length, the whole record included.
    ASSERT_EQ(sides.has_value(), gfx.has_value()) << what << ", " << size << " of " << bytes.size();
    if (!gfx) continue;
    EXPECT_EQ(sides->surfaces, gfx->surfaces) << what;
    // Both sides are gathered into maps keyed by polygon id, so the order in which either reader
    // yields polygons does not matter.
    std::map<std::uint16_t, std::pair<std::int16_t, std::int16_t>> expected, got;
    for (const auto& [id, polygon] : gfx->drawing_polygons) expected[id] = {polygon.pos_surface, polygon.neg_surface};
    for (const PolygonSides& p : sides->drawing_polygons) {
      // emplace returning false would mean GfxObjDrawingSides yielded one id twice; it must
      // already have kept only the last entry of a repeated id.
      EXPECT_TRUE(got.emplace(p.id, std::pair(p.pos_surface, p.neg_surface)).second) << what << ": " << p.id;
    }
    EXPECT_EQ(got, expected) << what << ", " << size;
  }
}

TEST(GfxObjDrawingSides, FailsWhereUnpackFailsAndReadsTheSameSides) {
  GfxObjFields all;
  // Failure must match at every prefix, so the sides reader has to get through the physics
  // polygons, both nested trees and the extra id exactly as unpack does.
  all.flags = 0x1 | 0x2 | 0x8;
  all.surfaces = {0x08000010, 0x08000020, 0x08000030};
  all.vertices = {{5, 2}, {6, 0}, {5, 1}};
  all.physics_polygons = {{1, 0x0C, 1, 0, 0, {5, 6, 5}}, {2, 0, 2, 1, 1, {6}}};
  all.physics_bsp = {"PORT", 0, 0, {}, {}, {{"LEAF", 3, 1, {1}, {}, {}}, {"BpIN", 0, 0, {}, {}, {{"LEAF", 0, 0, {2}, {}, {}}}}}};
  // Ids out of order and repeated: the last of each is kept.
  all.drawing_polygons = {{7, 0, 2, 1, 0, {5, 6, 6}}, {3, 0x04, 2, 2, -1, {6, 5}}, {7, 0x08, 1, 0, 2, {5}},
                          {9, 0, 0, -3, 40, {}}};
  all.drawing_bsp = {"BPIN", 0, 0, {7, 3}, {}, {{"LEAF", 4, 0, {}, {}, {}}, {"PORT", 0, 0, {9}, {{1, 2}}, {{"LEAF", 5, 0, {}, {}, {}}, {"LEAF", 6, 0, {}, {}, {}}}}}};
  all.extra_id = 0xDEADBEEF;
  GfxObjFields drawing_only = all;
  // drawing_only drops the physics section and uses vertex type 2, whose vertices are stored as a
  // count only; physics_only has no drawing section, so its sides list must be empty.
  drawing_only.flags = 0x2;
  drawing_only.vertex_type = 2;
  GfxObjFields physics_only = all;
  physics_only.flags = 0x1;
  expect_drawing_sides_agree(gfx_obj_bytes(all), "all sections");
  expect_drawing_sides_agree(gfx_obj_bytes(drawing_only), "drawing only, vertex type 2");
  expect_drawing_sides_agree(gfx_obj_bytes(physics_only), "physics only");
}

}  // namespace
}  // namespace tarnvale
