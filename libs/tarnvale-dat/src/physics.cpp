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

// A tree whose next node would open more than kMaxDepth levels.
ReadError too_deep(const ByteCursor& cursor) {
  return ReadError::custom(fmt::format("BSP tree nested deeper than {} levels", BspNode::kMaxDepth),
                           cursor.position());
}

// One tree read. Trees nest without limit in the file, so the reader keeps
// its own stack of open nodes (read up to their children) instead of
// recursing: a deep or hostile tree costs heap, never the call stack, and
// the depth bound fails it cleanly.
class BspReader {
 public:
  BspReader(ByteCursor& cursor, BspTreeKind kind) : cursor_(cursor), kind_(kind) {}

  ReadResult<BspNode> tree() {
    std::vector<OpenNode> open;
    for (;;) {
      if (open.size() >= static_cast<std::size_t>(BspNode::kMaxDepth)) return std::unexpected(too_deep(cursor_));
      auto head = TRY(read_head());
      if (head.children_due()) {
        open.push_back(std::move(head));
        continue;
      }
      // A complete node: hand it to its parent, closing every parent whose
      // last child this was.
      BspNode done = std::move(head.node);
      (void)TRY(read_tail(done));
      while (!open.empty()) {
        OpenNode& parent = open.back();
        parent.attach(std::move(done));
        if (parent.children_due()) break;
        (void)TRY(read_tail(parent.node));
        done = std::move(parent.node);
        open.pop_back();
      }
      if (open.empty()) return done;
    }
  }

  // A portal node from its plane onward, with both children.
  ReadResult<BspPortal> portal() {
    BspPortal p;
    p.plane = TRY(Plane::read(cursor_));
    p.pos_child = std::make_unique<BspNode>(TRY(tree()));
    p.neg_child = std::make_unique<BspNode>(TRY(tree()));
    (void)TRY(read_portal_tail(p));
    return p;
  }

 private:
  // A node read up to its children, with the children still to come.
  struct OpenNode {
    BspNode node;
    bool pos_due = false;
    bool neg_due = false;

    bool children_due() const { return pos_due || neg_due; }

    // Children arrive in file order: the positive one first.
    void attach(BspNode child) {
      auto& slot = pos_due ? pos_slot() : neg_slot();
      (pos_due ? pos_due : neg_due) = false;
      slot = std::make_unique<BspNode>(std::move(child));
    }
    std::unique_ptr<BspNode>& pos_slot() {
      if (auto* p = std::get_if<BspPortal>(&node.node)) return p->pos_child;
      return std::get<InternalNode>(node.node).pos_child;
    }
    std::unique_ptr<BspNode>& neg_slot() {
      if (auto* p = std::get_if<BspPortal>(&node.node)) return p->neg_child;
      return std::get<InternalNode>(node.node).neg_child;
    }
  };

  // The code and everything before the children; a leaf is read whole.
  ReadResult<OpenNode> read_head() {
    const auto code = TRY(cursor_.read<std::uint32_t>());
    if (code == kLeafCode) return OpenNode{BspNode{TRY(leaf())}};
    if (code == kPortalCode) {
      BspPortal p;
      p.plane = TRY(Plane::read(cursor_));
      return OpenNode{BspNode{std::move(p)}, true, true};
    }
    InternalNode n;
    n.node_type = letters_of(code);
    n.plane = TRY(Plane::read(cursor_));
    const bool pos = has_pos_child(n.node_type);
    const bool neg = has_neg_child(n.node_type);
    return OpenNode{BspNode{std::move(n)}, pos, neg};
  }

  // Everything after the children (a leaf has nothing more).
  ReadResult<void> read_tail(BspNode& node) {
    if (std::holds_alternative<LeafNode>(node.node)) return {};
    if (auto* p = std::get_if<BspPortal>(&node.node)) return read_portal_tail(*p);
    auto& n = std::get<InternalNode>(node.node);
    n.sphere = TRY(Sphere::read(cursor_));
    if (kind_ == BspTreeKind::Drawing) {
      const auto count = TRY(cursor_.read<std::uint32_t>());
      n.polygons = TRY(read_u16s(cursor_, count));
    }
    return {};
  }

  // Drawing trees store a sphere, both counts, then both lists.
  ReadResult<void> read_portal_tail(BspPortal& p) {
    if (kind_ != BspTreeKind::Drawing) return {};
    p.sphere = TRY(Sphere::read(cursor_));
    const auto polygon_count = TRY(cursor_.read<std::uint32_t>());
    const auto portal_count = TRY(cursor_.read<std::uint32_t>());
    p.polygons = TRY(read_u16s(cursor_, polygon_count));
    p.portals = TRY(read_list(cursor_, portal_count, 4, PortalPoly::read));
    return {};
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

  ByteCursor& cursor_;
  BspTreeKind kind_;
};

// The tree of BspReader walked without building it. A node's layout is
// the reader's: head (code, then a leaf whole or a plane), children, tail.
class BspSkipper {
 public:
  BspSkipper(ByteCursor& cursor, BspTreeKind kind) : cursor_(cursor), kind_(kind) {}

  ReadResult<void> tree() {
    std::vector<OpenNode> open;
    for (;;) {
      if (open.size() >= static_cast<std::size_t>(BspNode::kMaxDepth)) return std::unexpected(too_deep(cursor_));
      const OpenNode head = TRY(skip_head());
      if (head.children_due()) {
        open.push_back(head);
        continue;
      }
      (void)TRY(skip_tail(head));
      while (!open.empty()) {
        OpenNode& parent = open.back();
        (parent.pos_due ? parent.pos_due : parent.neg_due) = false;
        if (parent.children_due()) break;
        (void)TRY(skip_tail(parent));
        open.pop_back();
      }
      if (open.empty()) return {};
    }
  }

 private:
  struct OpenNode {
    bool leaf = false;
    bool portal = false;  // neither: an internal node
    bool pos_due = false;
    bool neg_due = false;
    bool children_due() const { return pos_due || neg_due; }
  };

  ReadResult<OpenNode> skip_head() {
    const auto code = TRY(cursor_.read<std::uint32_t>());
    if (code == kLeafCode) {
      (void)TRY(skip_leaf());
      return OpenNode{.leaf = true};
    }
    (void)TRY(cursor_.skip(kPlaneSize));
    if (code == kPortalCode) return OpenNode{.portal = true, .pos_due = true, .neg_due = true};
    const BspCode letters = letters_of(code);
    return OpenNode{.pos_due = has_pos_child(letters), .neg_due = has_neg_child(letters)};
  }

  // Everything after the children (a leaf has nothing more).
  ReadResult<void> skip_tail(const OpenNode& node) {
    if (node.leaf) return {};
    return node.portal ? skip_portal_tail() : skip_internal_tail();
  }

  ReadResult<void> skip_internal_tail() {
    (void)TRY(cursor_.skip(kSphereSize));
    if (kind_ != BspTreeKind::Drawing) return {};
    const auto count = TRY(cursor_.read<std::uint32_t>());
    return skip_u16s(count);
  }

  ReadResult<void> skip_portal_tail() {
    if (kind_ != BspTreeKind::Drawing) return {};
    (void)TRY(cursor_.skip(kSphereSize));
    const auto polygon_count = TRY(cursor_.read<std::uint32_t>());
    const auto portal_count = TRY(cursor_.read<std::uint32_t>());
    (void)TRY(skip_u16s(polygon_count));
    return cursor_.skip(std::size_t{portal_count} * kPortalPolySize);
  }

  ReadResult<void> skip_leaf() {
    (void)TRY(cursor_.read<std::uint32_t>());  // leaf_index
    if (kind_ != BspTreeKind::Physics) return {};
    (void)TRY(cursor_.skip(sizeof(std::uint32_t) + kSphereSize));  // solid, sphere
    const auto count = TRY(cursor_.read<std::uint32_t>());
    return skip_u16s(count);
  }

  ReadResult<void> skip_u16s(std::uint32_t count) { return cursor_.skip(std::size_t{count} * sizeof(std::uint16_t)); }

  static constexpr std::size_t kPlaneSize = 16;
  static constexpr std::size_t kSphereSize = 16;
  static constexpr std::size_t kPortalPolySize = 4;

  ByteCursor& cursor_;
  BspTreeKind kind_;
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
  return BspReader(cursor, kind).tree();
}

ReadResult<void> BspNode::skip(ByteCursor& cursor, BspTreeKind kind) { return BspSkipper(cursor, kind).tree(); }

}  // namespace tarnvale
