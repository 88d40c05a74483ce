#include "archive_layout.hpp"

#include <algorithm>
#include <numeric>
#include <random>

#include "byte_writer.hpp"

namespace tarnvale::testing::archive_layout {
namespace {

constexpr std::size_t kMaxChildren = 62;

// How many entries a full tree of the given height holds.
std::size_t capacity_of(std::size_t height, std::size_t per_node) {
  std::size_t capacity = per_node;
  for (std::size_t h = 1; h < height; ++h) capacity = per_node + (per_node + 1) * capacity;
  return capacity;
}

// Lays out count entries as a B-tree of the smallest height that holds them:
// a node keeps g - 1 entries of its own and spreads the rest evenly over g
// children, g as small as the children's capacity allows, so nodes below
// the root are nearly full and no child is empty. A node's own entries come
// first, then its children's, so a pre-order walk meets entries in list order.
std::size_t build_tree(std::vector<Node>& nodes, std::size_t first, std::size_t count, std::size_t per_node) {
  const std::size_t index = nodes.size();
  nodes.emplace_back();
  if (count <= per_node) {
    for (std::size_t k = 0; k < count; ++k) nodes[index].entries.push_back(first + k);
    return index;
  }
  std::size_t height = 2;
  while (capacity_of(height, per_node) < count) ++height;
  const std::size_t child_capacity = capacity_of(height - 1, per_node);
  const std::size_t groups = (count + 1 + child_capacity) / (child_capacity + 1);  // ceil((count + 1) / (C + 1))
  const std::size_t own = groups - 1;
  for (std::size_t k = 0; k < own; ++k) nodes[index].entries.push_back(first + k);
  const std::size_t rest = count - own;
  std::size_t next = first + own;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::size_t size = rest / groups + (g < rest % groups ? 1 : 0);
    const std::size_t child = build_tree(nodes, next, size, per_node);
    nodes[index].children.push_back(child);
    next += size;
  }
  return index;
}

}  // namespace

std::vector<Node> directory_tree(std::size_t count, std::size_t entries_per_node) {
  std::vector<Node> nodes;
  if (count > 0) build_tree(nodes, 0, count, std::clamp<std::size_t>(entries_per_node, 1, kMaxChildren - 1));
  return nodes;
}

std::size_t blocks_for(std::size_t length, std::uint32_t block_size) {
  const std::size_t capacity = block_size - 4;
  return std::max<std::size_t>(1, (length + capacity - 1) / capacity);
}

std::vector<std::uint32_t> block_places(std::size_t slots, const ArchiveOptions& options) {
  std::vector<std::uint32_t> places(slots);
  std::iota(places.begin(), places.end(), 0u);
  if (options.scatter_blocks) std::shuffle(places.begin(), places.end(), std::mt19937_64(options.seed));
  return places;
}

std::vector<std::uint8_t> node_payload(const Node& node, std::span<const DirectoryEntry> files,
                                       std::span<const std::uint32_t> chain_offsets) {
  ByteWriter w;
  for (std::size_t b = 0; b < kMaxChildren; ++b) {
    w.u32(b < node.children.size() ? chain_offsets[files.size() + node.children[b]] : 0);
  }
  w.u32(static_cast<std::uint32_t>(node.entries.size()));
  for (const std::size_t e : node.entries) {
    const DirectoryEntry& f = files[e];
    w.u32(f.compressed ? 1 : 0).u32(f.id).u32(chain_offsets[e]).u32(f.size);
    w.u32(0x5F000000u + static_cast<std::uint32_t>(e)).u32(1);
  }
  std::vector<std::uint8_t> payload = w.take();
  payload.resize(kNodeSize, 0);
  return payload;
}

std::vector<std::uint8_t> header_bytes(std::uint32_t block_size, std::uint32_t file_size, std::uint32_t root) {
  // Fifteen words (the magic number, the block size, the file size, two
  // versions, three unused words, the root node, six unused words), a name
  // of sixteen bytes and one more word.
  std::vector<std::uint8_t> header(80, 0);
  const std::uint32_t words[] = {0x00005442, block_size, file_size, 1, 1, 0, 0, 0, root};
  for (std::size_t k = 0; k < std::size(words); ++k) patch_u32(header, 4 * k, words[k]);
  const char name[] = "tarnvale";
  std::copy_n(name, 8, header.begin() + 60);
  return header;
}

}  // namespace tarnvale::testing::archive_layout
