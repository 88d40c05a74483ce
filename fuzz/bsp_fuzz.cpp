// Reads the input as a BSP tree of the kind chosen by its first byte: every
// outcome must be a value, however deep or malformed the nesting. Stepping
// over the tree must fail exactly when reading it fails, and end where it
// ends.
#include <cstdint>

#include "tarnvale/dat/physics.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = (data[0] & 1) ? tarnvale::BspTreeKind::Physics : tarnvale::BspTreeKind::Drawing;
  tarnvale::ByteCursor cursor({data + 1, size - 1});
  auto node = tarnvale::BspNode::read(cursor, kind);
  if (cursor.position() > size - 1) __builtin_trap();
  tarnvale::ByteCursor skip_cursor({data + 1, size - 1});
  const auto skipped = tarnvale::BspNode::skip(skip_cursor, kind);
  if (skipped.has_value() != node.has_value()) __builtin_trap();
  if (node && skip_cursor.position() != cursor.position()) __builtin_trap();
  return 0;
}
