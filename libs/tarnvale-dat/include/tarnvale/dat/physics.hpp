#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/math.hpp"
#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// The two trees a graphics object may carry; the stored node layouts differ
// between them, so the caller names the kind and every node inherits it.
enum class BspTreeKind : std::uint8_t { Drawing = 0, Physics = 1 };

struct BspNode;

// A node type code is a u32 whose most significant byte is the first letter,
// so the letters appear reversed on disk (LEAF is stored as "FAEL").
using BspCode = std::array<char, 4>;

// A splitting node. Its letters decide which children are stored.
struct InternalNode {
  BspCode node_type{};
  Plane plane;
  std::unique_ptr<BspNode> pos_child;  // may be absent
  std::unique_ptr<BspNode> neg_child;  // may be absent
  Sphere sphere;
  std::vector<std::uint16_t> polygons;  // drawing trees only
};

struct LeafNode {
  std::uint32_t leaf_index = 0;
  std::uint32_t solid = 0;                // physics trees only
  std::optional<Sphere> sphere;           // physics trees only
  std::vector<std::uint16_t> polygons;    // physics trees only
};

struct PortalPoly {
  std::uint16_t portal_index = 0;
  std::uint16_t poly_id = 0;
  static ReadResult<PortalPoly> read(ByteCursor& cursor);
};

// A splitting node that also lists portals; both children always exist.
struct BspPortal {
  Plane plane;
  std::unique_ptr<BspNode> pos_child;
  std::unique_ptr<BspNode> neg_child;
  std::optional<Sphere> sphere;        // drawing trees only
  std::vector<std::uint16_t> polygons; // drawing trees only
  std::vector<PortalPoly> portals;     // drawing trees only

  // Reads a portal node from its plane onward (its code already consumed).
  static ReadResult<BspPortal> read(ByteCursor& cursor, BspTreeKind kind);
};

struct BspNode {
  // The files set no limit on nesting. Real trees are a few dozen levels
  // deep; a deeper record is damaged or hostile and fails the read (the
  // reader keeps its own stack, and the bound also keeps the recursive
  // destruction of a tree shallow).
  static constexpr int kMaxDepth = 2048;

  std::variant<InternalNode, LeafNode, BspPortal> node;

  // Reads one node with its whole subtree, depth first in file order. A
  // path of more than kMaxDepth nodes fails with a custom error.
  static ReadResult<BspNode> read(ByteCursor& cursor, BspTreeKind kind);

  // Steps over one node with its whole subtree without building it: the
  // same reads in the same order as read(), and the same depth limit, so it
  // fails exactly where read() fails.
  static ReadResult<void> skip(ByteCursor& cursor, BspTreeKind kind);
};

}  // namespace tarnvale
