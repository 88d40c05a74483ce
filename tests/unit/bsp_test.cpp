/*
 * Exercises BspNode::read on leaf, internal and portal nodes that testing::put_bsp writes. It
 * covers how drawing and physics trees lay the same fields out differently, which record frames a
 * truncated tree reports, the nesting bound, and whether BspNode::skip fails and stops exactly
 * where read does. Each test writes bytes with ByteWriter, reads them through a ByteCursor, and
 * checks both the decoded fields and the cursor's final position, so a reader that takes one byte
 * too many or too few is caught.
 */
#include <gtest/gtest.h>

#include "byte_writer.hpp"
#include "frame_messages.hpp"
#include "geometry_records.hpp"
#include "tarnvale/dat/physics.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::BspFields;
using testing::ByteWriter;
using testing::frame_messages;
using Frames = std::vector<std::string>;

constexpr auto kDrawing = BspTreeKind::Drawing;
constexpr auto kPhysics = BspTreeKind::Physics;

// Serializes the fields as a node of the given kind. The same fields give different bytes for each
// kind, because the two tree kinds store different parts of a node.
Bytes tree_bytes(const BspFields& fields, BspTreeKind kind) {
  ByteWriter w;
  testing::put_bsp(w, fields, kind);
  return w.take();
}

// Positional fields: code, leaf index 7, solid 1, then empty polygons, portals and children. A
// drawing tree keeps only the code and the index (8 bytes), so solid reads back as 0 there.
const BspFields kLeaf{"LEAF", 7, 1, {}, {}, {}};

// The first four bytes of every record hold the node code in reverse letter order, whether the
// code is a leaf, a portal or an internal node.
TEST(Bsp, CodesAreStoredWithTheirLettersReversed) {
  EXPECT_EQ(tree_bytes(kLeaf, kDrawing), (Bytes{0x46, 0x41, 0x45, 0x4C, 7, 0, 0, 0}));
  const Bytes port = tree_bytes({"PORT", 0, 0, {}, {}, {kLeaf, kLeaf}}, kPhysics);
  EXPECT_EQ(Bytes(port.begin(), port.begin() + 4), (Bytes{0x54, 0x52, 0x4F, 0x50}));
  const Bytes bpin = tree_bytes({"BPIN", 0, 0, {}, {}, {kLeaf, kLeaf}}, kDrawing);
  EXPECT_EQ(Bytes(bpin.begin(), bpin.begin() + 4), (Bytes{0x4E, 0x49, 0x50, 0x42}));
}

TEST(Bsp, LeafLayoutDependsOnTheTreeKind) {
  const Bytes drawing = tree_bytes(kLeaf, kDrawing);
  ASSERT_EQ(drawing.size(), 8u);
  ByteCursor c(drawing);
  const auto node = *BspNode::read(c, kDrawing);
  const auto& leaf = std::get<LeafNode>(node.node);
  EXPECT_EQ(leaf.leaf_index, 7u);
  EXPECT_EQ(leaf.solid, 0u);
  EXPECT_FALSE(leaf.sphere);
  EXPECT_EQ(c.position(), 8u);

  // The same eight bytes are too short for a physics leaf: it fails at solid, bare.
  ByteCursor short_physics(drawing);
  auto failed = BspNode::read(short_physics, kPhysics);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "failed to fill whole buffer");

  // A physics leaf is code, index, solid, a 16-byte sphere and a 4-byte polygon count, which is 32
  // bytes, plus 2 bytes per u16 polygon: two polygons give 36.
  const Bytes physics = tree_bytes({"LEAF", 7, 1, {3, 4}, {}, {}}, kPhysics);
  EXPECT_EQ(physics.size(), 32u + 4u);
  ByteCursor p(physics);
  const auto physics_leaf = std::get<LeafNode>(BspNode::read(p, kPhysics)->node);
  EXPECT_EQ(physics_leaf.solid, 1u);
  EXPECT_TRUE(physics_leaf.sphere);
  EXPECT_EQ(physics_leaf.polygons, (std::vector<std::uint16_t>{3, 4}));
  EXPECT_EQ(p.position(), physics.size());
}

// One internal-node code, and whether the reader should find a positive and a negative child after
// it.
struct ChildCase {
  const char* code;
  bool pos;
  bool neg;
};

// Children are stored only as the letters say; each case is written with
// exactly the children it should have, so a reader that reads one too many
// or too few ends at the wrong position or fails.
TEST(Bsp, InternalNodeLettersDecideTheChildren) {
  // BPIN, BPnN, BPIn and BPnn carry a positive child; BPIN, BPnN, BpIN and BpnN carry a negative
  // one. The third letter's case changes nothing, and every other code reads as an internal node
  // with no children.
  const std::vector<ChildCase> cases = {
      {"BPIN", true, true},  {"BPnN", true, true},   {"BPIn", true, false}, {"BPnn", true, false},
      {"BpIN", false, true}, {"BpnN", false, true},  {"BpIn", false, false}, {"XXXX", false, false},
      {"FAEL", false, false}, {"bPIN", false, false}, {"BPNI", false, false}, {"BPIX", false, false},
  };
  for (auto kind : {kDrawing, kPhysics}) {
    for (const auto& c : cases) {
      // Polygon 9 is written in every case, but only a drawing tree reads it back, as the last
      // check shows.
      BspFields fields{c.code, 0, 0, {9}, {}, {}};
      if (c.pos) fields.children.push_back({"LEAF", 1, 0, {}, {}, {}});
      if (c.neg) fields.children.push_back({"LEAF", 2, 0, {}, {}, {}});
      const Bytes bytes = tree_bytes(fields, kind);
      ByteCursor cursor(bytes);
      auto node = BspNode::read(cursor, kind);
      ASSERT_TRUE(node) << c.code;
      EXPECT_EQ(cursor.position(), bytes.size()) << c.code;
      const auto& internal = std::get<InternalNode>(node->node);
      EXPECT_EQ(std::string(internal.node_type.begin(), internal.node_type.end()), c.code);
      ASSERT_EQ(internal.pos_child != nullptr, c.pos) << c.code;
      ASSERT_EQ(internal.neg_child != nullptr, c.neg) << c.code;
      if (c.pos) {
        EXPECT_EQ(std::get<LeafNode>(internal.pos_child->node).leaf_index, 1u);
      }
      if (c.neg) {
        EXPECT_EQ(std::get<LeafNode>(internal.neg_child->node).leaf_index, 2u);
      }
      EXPECT_EQ(internal.polygons, kind == kDrawing ? std::vector<std::uint16_t>{9} : std::vector<std::uint16_t>{})
          << c.code;
    }
  }
}

TEST(Bsp, PhysicsInternalNodeWithOneLeafIsSixtyEightBytes) {
  const Bytes bytes = tree_bytes({"BPIn", 0, 0, {}, {}, {{"LEAF", 0, 0, {}, {}, {}}}}, kPhysics);
  // 68 is 4 for the code, 16 for the plane, 32 for the physics leaf and 16 for the sphere. A
  // physics internal node carries a sphere but no polygon count.
  EXPECT_EQ(bytes.size(), 68u);
  ByteCursor c(bytes);
  ASSERT_TRUE(BspNode::read(c, kPhysics));
  EXPECT_EQ(c.position(), 68u);
}

TEST(Bsp, PortalNodesInBothKinds) {
  const BspFields port{"PORT", 0, 0, {5}, {{1, 10}, {2, 20}}, {{"LEAF", 1, 0, {}, {}, {}}, {"LEAF", 2, 0, {}, {}, {}}}};

  const Bytes drawing = tree_bytes(port, kDrawing);
  // The terms are the code, the plane, two 8-byte drawing leaves, the sphere, two 4-byte counts,
  // one 2-byte polygon and two 4-byte portal entries.
  EXPECT_EQ(drawing.size(), 4u + 16u + 8u + 8u + 16u + 4u + 4u + 2u + 8u);
  ByteCursor d(drawing);
  const auto dnode = *BspNode::read(d, kDrawing);
  const auto& dp = std::get<BspPortal>(dnode.node);
  EXPECT_TRUE(dp.sphere);
  EXPECT_EQ(dp.polygons, (std::vector<std::uint16_t>{5}));
  ASSERT_EQ(dp.portals.size(), 2u);
  EXPECT_EQ(dp.portals[1].portal_index, 2u);
  EXPECT_EQ(dp.portals[1].poly_id, 20u);
  EXPECT_EQ(std::get<LeafNode>(dp.neg_child->node).leaf_index, 2u);

  const Bytes physics = tree_bytes(port, kPhysics);
  // A physics portal is only the code, the plane and its two 32-byte physics leaves. It has no
  // sphere, polygons or portal entries, whatever the fields hold.
  EXPECT_EQ(physics.size(), 20u + 2u * 32u);
  ByteCursor p(physics);
  const auto pnode = *BspNode::read(p, kPhysics);
  const auto& pp = std::get<BspPortal>(pnode.node);
  EXPECT_FALSE(pp.sphere);
  EXPECT_TRUE(pp.polygons.empty());
  EXPECT_TRUE(pp.portals.empty());
  EXPECT_EQ(p.position(), physics.size());

  // BspPortal::read starts after the code.
  ByteCursor after_code(drawing, 4);
  const auto direct = *BspPortal::read(after_code, kDrawing);
  EXPECT_EQ(direct.portals.size(), 2u);
  EXPECT_EQ(std::get<LeafNode>(direct.pos_child->node).leaf_index, 1u);
  EXPECT_EQ(after_code.position(), drawing.size());
}

TEST(Bsp, FailuresCarryOnlyTheInnermostRecordFrames) {
  const BspFields port{"PORT", 0, 0, {}, {{1, 10}}, {kLeaf, kLeaf}};
  const Bytes portal_bytes = tree_bytes(port, kDrawing);
  struct Case {
    const char* what;
    Bytes bytes;
    BspTreeKind kind;
    Frames frames;
  };
  // An inner BPnn node with one positive leaf sits as the positive child of a BPIN whose negative
  // child is a plain leaf.
  const Bytes deep = tree_bytes({"BPIN", 0, 0, {}, {}, {{"BPnn", 0, 0, {}, {}, {kLeaf}}, kLeaf}}, kDrawing);
  // The portal record ends with its single portal entry: portal_index, then poly_id, 2 bytes each.
  // Cutting 2 bytes fails in poly_id; cutting 4 fails in portal_index. In deep, 4 + 6 lands 6
  // bytes into the plane, past the normal's 4-byte x and inside y, so frames run innermost first.
  // A cut 2 bytes into the polygon count yields no frames at all.
  const std::vector<Case> cases = {
      {"portal entry cut after portal_index", Bytes(portal_bytes.begin(), portal_bytes.end() - 2), kDrawing,
       {"While parsing field 'poly_id' in PortalPoly"}},
      {"portal entry cut before portal_index", Bytes(portal_bytes.begin(), portal_bytes.end() - 4), kDrawing,
       {"While parsing field 'portal_index' in PortalPoly"}},
      {"plane cut inside its normal", Bytes(deep.begin(), deep.begin() + 4 + 6), kDrawing,
       {"While parsing field 'y' in Vector3", "While parsing field 'normal' in Plane"}},
      // Outer BPIN (4+16), inner BPnn (4+16), its leaf (8), then the inner sphere cut after 14 bytes:
      // a failure two levels down gets no per-level frame.
      {"sphere cut two levels down", Bytes(deep.begin(), deep.begin() + 20 + 20 + 8 + 14), kDrawing,
       {"While parsing field 'radius' in Sphere"}},
      {"polygon count cut", Bytes(deep.begin(), deep.begin() + 20 + 20 + 8 + 16 + 2), kDrawing, {}},
  };
  for (const auto& c : cases) {
    ByteCursor cursor(c.bytes);
    auto node = BspNode::read(cursor, c.kind);
    ASSERT_FALSE(node) << c.what;
    EXPECT_EQ(node.error().failure(), "failed to fill whole buffer") << c.what;
    EXPECT_EQ(frame_messages(node.error()), c.frames) << c.what;
  }
}

// A chain of BPIn nodes, each with one positive child, ending in a leaf.
Bytes chain(int internal_nodes) {
  ByteWriter w;
  // Written in the order the reader consumes a drawing tree: codes and planes on the way down,
  // then the leaf, then each node's sphere and zero polygon count on the way back up.
  for (int i = 0; i < internal_nodes; ++i) {
    w.tag("BPIn");
    testing::put_plane(w, {});
  }
  w.tag("LEAF").u32(0);
  for (int i = 0; i < internal_nodes; ++i) {
    testing::put_sphere(w, {});
    w.u32(0);
  }
  return w.take();
}

TEST(Bsp, NestingIsBoundedAndFailsCleanly) {
  // chain(n) nests n internal nodes above one leaf. With kMaxDepth - 1 internal nodes the read
  // succeeds; one more gives a Custom error instead of an end-of-data error.
  const Bytes deepest_allowed = chain(BspNode::kMaxDepth - 1);
  ByteCursor ok(deepest_allowed);
  ASSERT_TRUE(BspNode::read(ok, kDrawing));
  EXPECT_EQ(ok.position(), deepest_allowed.size());

  const Bytes too_deep = chain(BspNode::kMaxDepth);
  ByteCursor bad(too_deep);
  auto node = BspNode::read(bad, kDrawing);
  ASSERT_FALSE(node);
  EXPECT_EQ(node.error().kind(), ReadError::Kind::Custom);
  EXPECT_EQ(node.error().text(), "BSP tree nested deeper than 2048 levels");

  // A hostile record of nothing but internal codes stops at the same bound.
  Bytes endless;
  // Each piece is a BPIN code and a plane with no leaf anywhere, so the reader only ever descends
  // and must fail somewhere in the 100000 levels.
  for (int i = 0; i < 100000; ++i) {
    ByteWriter w;
    w.tag("BPIN");
    testing::put_plane(w, {});
    const auto piece = w.take();
    endless.insert(endless.end(), piece.begin(), piece.end());
  }
  ByteCursor hostile(endless);
  EXPECT_FALSE(BspNode::read(hostile, kPhysics));
}

TEST(Bsp, HugePolygonCountEndsInEndOfData) {
  ByteWriter w;
  w.tag("LEAF").u32(0).u32(0);
  testing::put_sphere(w, {});
  // A polygon count of 0xFFFFFFFF is followed by a single u16. The read has to end in the
  // end-of-data error, as the expected text shows.
  w.u32(0xFFFFFFFF).u16(1);
  const Bytes bytes = w.take();
  ByteCursor c(bytes);
  auto node = BspNode::read(c, kPhysics);
  ASSERT_FALSE(node);
  EXPECT_EQ(node.error().text(), "failed to fill whole buffer");
}

// BspNode::skip against BspNode::read: on the whole tree and on every
// truncation of it, both succeed or both fail, and where they succeed they
// stop at the same byte.
void expect_skip_agrees_with_read(const Bytes& bytes, BspTreeKind kind, const std::string& what) {
  // Every prefix length from 0 to the full size, so a cut lands inside every field of every node.
  for (std::size_t size = 0; size <= bytes.size(); ++size) {
    const auto prefix = std::span<const std::uint8_t>(bytes).first(size);
    ByteCursor read_cursor(prefix), skip_cursor(prefix);
    const bool read = BspNode::read(read_cursor, kind).has_value();
    const bool skipped = BspNode::skip(skip_cursor, kind).has_value();
    ASSERT_EQ(skipped, read) << what << ", " << size << " of " << bytes.size() << " bytes";
    if (read) {
      EXPECT_EQ(skip_cursor.position(), read_cursor.position()) << what << ", " << size;
    }
  }
}

TEST(BspSkip, FailsWhereReadFailsAndEndsWhereItEnds) {
  // The portal's negative child is itself an internal node with a child, so both functions must
  // walk through portals and internal nodes nested in each other.
  const BspFields portal{"PORT", 0, 0, {1, 2}, {{3, 4}, {5, 6}}, {kLeaf, {"BpIN", 0, 0, {7}, {}, {kLeaf}}}};
  const std::vector<std::pair<const char*, BspFields>> trees = {
      {"leaf", {"LEAF", 7, 1, {3, 4}, {}, {}}},
      {"both children", {"BPIN", 0, 0, {9, 8}, {}, {kLeaf, portal}}},
      {"positive child only", {"BPIn", 0, 0, {1}, {}, {portal}}},
      {"no children", {"BpIn", 0, 0, {5, 6, 7}, {}, {}}},
      {"portal", portal},
  };
  for (auto kind : {kDrawing, kPhysics}) {
    for (const auto& [what, tree] : trees) expect_skip_agrees_with_read(tree_bytes(tree, kind), kind, what);
  }
  // At the depth limit and one past it (no truncations: the chains are long).
  for (int depth : {BspNode::kMaxDepth - 1, BspNode::kMaxDepth}) {
    const Bytes bytes = chain(depth);
    ByteCursor read_cursor(bytes), skip_cursor(bytes);
    const auto read = BspNode::read(read_cursor, kDrawing);
    const auto skipped = BspNode::skip(skip_cursor, kDrawing);
    ASSERT_EQ(skipped.has_value(), read.has_value()) << depth;
    // Past the bound, both must report the same depth error text, not merely both fail.
    if (!read) {
      EXPECT_EQ(skipped.error().text(), read.error().text());
    }
  }
}

}  // namespace
}  // namespace tarnvale
