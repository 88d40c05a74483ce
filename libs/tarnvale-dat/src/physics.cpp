#include "tarnvale/dat/physics.hpp"

#include <fmt/format.h>

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

namespace {

constexpr std::uint32_t code_of(const char (&letters)[5]) {
  return (std::uint32_t{static_cast<std::uint8_t>(letters[0])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(letters[1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(letters[2])} << 8) | static_cast<std::uint8_t>(letters[3]);
}

constexpr std::uint32_t kLeafCode = code_of("LEAF");
constexpr std::uint32_t kPortalCode = code_of("PORT");

BspCode letters_of(std::uint32_t code) {
  return {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
          static_cast<char>(code)};
}

// B, P, I|n, N|n: a positive child is stored.
bool has_pos_child(const BspCode& l) {
  return l[0] == 'B' && l[1] == 'P' && (l[2] == 'I' || l[2] == 'n') && (l[3] == 'N' || l[3] == 'n');
}

// B, P|p, I|n, N: a negative child is stored.
bool has_neg_child(const BspCode& l) {
  return l[0] == 'B' && (l[1] == 'P' || l[1] == 'p') && (l[2] == 'I' || l[2] == 'n') && l[3] == 'N';
}

ReadResult<std::vector<std::uint16_t>> read_u16s(ByteCursor& cursor, std::uint32_t count) {
  return read_list(cursor, count, sizeof(std::uint16_t), read_num<std::uint16_t>);
}

// One tree read: the kind every node shares and the current nesting depth.
class BspReader {
 public:
  BspReader(ByteCursor& cursor, BspTreeKind kind) : cursor_(cursor), kind_(kind) {}

  ReadResult<BspNode> node() {
    if (depth_ >= BspNode::kMaxDepth) {
      return std::unexpected(ReadError::custom(
          fmt::format("BSP tree nested deeper than {} levels", BspNode::kMaxDepth), cursor_.position()));
    }
    ++depth_;
    auto result = node_at_this_depth();
    --depth_;
    return result;
  }

  ReadResult<BspPortal> portal() {
    BspPortal p;
    p.plane = TRY(Plane::read(cursor_));
    p.pos_child = TRY(child());
    p.neg_child = TRY(child());
    if (kind_ != BspTreeKind::Drawing) return p;
    p.sphere = TRY(Sphere::read(cursor_));
    const auto polygon_count = TRY(cursor_.read<std::uint32_t>());
    const auto portal_count = TRY(cursor_.read<std::uint32_t>());
    p.polygons = TRY(read_u16s(cursor_, polygon_count));
    p.portals = TRY(read_list(cursor_, portal_count, 4, PortalPoly::read));
    return p;
  }

 private:
  ReadResult<BspNode> node_at_this_depth() {
    const auto code = TRY(cursor_.read<std::uint32_t>());
    if (code == kLeafCode) return BspNode{TRY(leaf())};
    if (code == kPortalCode) return BspNode{TRY(portal())};
    return BspNode{TRY(internal(letters_of(code)))};
  }

  ReadResult<std::unique_ptr<BspNode>> child() {
    return std::make_unique<BspNode>(TRY(node()));
  }

  ReadResult<LeafNode> leaf() {
    LeafNode l;
    l.leaf_index = TRY(cursor_.read<std::uint32_t>());
    if (kind_ != BspTreeKind::Physics) return l;
    l.solid = TRY(cursor_.read<std::uint32_t>());
    l.sphere = TRY(Sphere::read(cursor_));
    const auto count = TRY(cursor_.read<std::uint32_t>());
    l.polygons = TRY(read_u16s(cursor_, count));
    return l;
  }

  ReadResult<InternalNode> internal(const BspCode& letters) {
    InternalNode n;
    n.node_type = letters;
    n.plane = TRY(Plane::read(cursor_));
    if (has_pos_child(letters)) n.pos_child = TRY(child());
    if (has_neg_child(letters)) n.neg_child = TRY(child());
    n.sphere = TRY(Sphere::read(cursor_));
    if (kind_ == BspTreeKind::Drawing) {
      const auto count = TRY(cursor_.read<std::uint32_t>());
      n.polygons = TRY(read_u16s(cursor_, count));
    }
    return n;
  }

  ByteCursor& cursor_;
  BspTreeKind kind_;
  int depth_ = 0;
};

}  // namespace

ReadResult<PortalPoly> PortalPoly::read(ByteCursor& cursor) {
  RecordReader r(cursor, "PortalPoly");
  PortalPoly p;
  p.portal_index = TRY(r.u16("portal_index"));
  p.poly_id = TRY(r.u16("poly_id"));
  return p;
}

ReadResult<BspPortal> BspPortal::read(ByteCursor& cursor, BspTreeKind kind) {
  return BspReader(cursor, kind).portal();
}

ReadResult<BspNode> BspNode::read(ByteCursor& cursor, BspTreeKind kind) {
  return BspReader(cursor, kind).node();
}

}  // namespace tarnvale
