#include "archive_builder.hpp"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <random>
#include <stdexcept>

#include "byte_writer.hpp"
#include "lrs_compressor.hpp"

namespace tarnvale::testing {

namespace {

constexpr std::uint32_t kHeaderOffset = 320;
constexpr std::uint32_t kDataStart = 400;
constexpr std::size_t kNodeSize = 1716;

// A directory node before layout: its own entries (indexes into the file
// list) and its children.
struct Node {
  std::vector<std::size_t> entries;
  std::vector<std::size_t> children;  // indexes into the node list
};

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

ArchiveBuilder& ArchiveBuilder::add(std::uint32_t id, std::vector<std::uint8_t> data, bool compress) {
  files_.push_back({id, compress ? compress_lrs(data) : std::move(data), compress});
  return *this;
}

BuiltArchive ArchiveBuilder::build() const {
  const std::uint32_t block_size = options_.block_size;
  if (block_size <= 4) throw std::invalid_argument("builder needs block_size > 4");
  const std::size_t capacity = block_size - 4;
  auto blocks_for = [&](std::size_t len) { return std::max<std::size_t>(1, (len + capacity - 1) / capacity); };

  std::vector<Node> nodes;
  if (!files_.empty()) build_tree(nodes, 0, files_.size(), std::clamp<std::size_t>(options_.entries_per_node, 1, 61));

  // Chains: files first, then nodes; each gets its run of block slots.
  std::vector<std::size_t> chain_first_slot;
  std::vector<std::size_t> chain_blocks;
  std::size_t slots = 0;
  auto add_chain = [&](std::size_t len) {
    chain_first_slot.push_back(slots);
    chain_blocks.push_back(blocks_for(len));
    slots += blocks_for(len);
  };
  for (const auto& f : files_) add_chain(f.stored.size());
  for (std::size_t n = 0; n < nodes.size(); ++n) add_chain(kNodeSize);

  // Slot -> position in the file; shuffled to scatter chains.
  std::vector<std::size_t> place(slots);
  std::iota(place.begin(), place.end(), 0);
  if (options_.scatter_blocks) std::shuffle(place.begin(), place.end(), std::mt19937_64(options_.seed));
  auto slot_offset = [&](std::size_t slot) {
    return static_cast<std::uint32_t>(kDataStart + place[slot] * block_size);
  };
  auto chain_offset = [&](std::size_t chain) { return slot_offset(chain_first_slot[chain]); };

  BuiltArchive out;
  out.block_size = block_size;
  out.bytes.assign(kDataStart + slots * block_size, 0);

  auto write_chain = [&](std::size_t chain, const std::vector<std::uint8_t>& payload) {
    const std::size_t first = chain_first_slot[chain];
    for (std::size_t b = 0; b < chain_blocks[chain]; ++b) {
      const std::uint32_t at = slot_offset(first + b);
      const std::uint32_t next = b + 1 < chain_blocks[chain] ? slot_offset(first + b + 1) : 0;
      patch_u32(out.bytes, at, next);
      const std::size_t from = b * capacity;
      const std::size_t len = std::min(capacity, payload.size() - std::min(payload.size(), from));
      std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(from), len, out.bytes.begin() + at + 4);
    }
  };

  for (std::size_t i = 0; i < files_.size(); ++i) {
    write_chain(i, files_[i].stored);
    out.file_offsets[files_[i].id] = chain_offset(i);
  }
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    ByteWriter w;
    for (std::size_t b = 0; b < 62; ++b) {
      w.u32(b < nodes[n].children.size() ? chain_offset(files_.size() + nodes[n].children[b]) : 0);
    }
    w.u32(static_cast<std::uint32_t>(nodes[n].entries.size()));
    for (std::size_t e : nodes[n].entries) {
      const auto& f = files_[e];
      w.u32(f.compressed ? 1 : 0).u32(f.id).u32(chain_offset(e)).u32(static_cast<std::uint32_t>(f.stored.size()));
      w.u32(0x5F000000u + static_cast<std::uint32_t>(e)).u32(1);
    }
    std::vector<std::uint8_t> payload = w.take();
    payload.resize(kNodeSize, 0);
    write_chain(files_.size() + n, payload);
    out.node_offsets.push_back(chain_offset(files_.size() + n));
  }
  out.root_offset = nodes.empty() ? 0 : chain_offset(files_.size());

  ByteWriter header;
  header.u32(0x00005442).u32(block_size).u32(static_cast<std::uint32_t>(out.bytes.size()));
  header.u32(1).u32(1).u32(0).u32(0).u32(0).u32(out.root_offset);
  header.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  header.bytes({'t', 'a', 'r', 'n', 'v', 'a', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0});
  header.u32(0);
  std::copy(header.data().begin(), header.data().end(), out.bytes.begin() + kHeaderOffset);
  return out;
}

namespace {

// Logical position pos of a chain -> absolute offset in the image.
std::size_t chain_position(const BuiltArchive& a, std::uint32_t chain_offset, std::size_t pos) {
  const std::size_t capacity = a.block_size - 4;
  std::uint32_t block = chain_offset;
  while (pos >= capacity) {
    const std::uint32_t next = peek_u32(a.bytes, block);
    if (next == 0) break;
    block = next;
    pos -= capacity;
  }
  return block + 4 + pos;
}

}  // namespace

void BuiltArchive::patch_chain_u32(std::uint32_t chain_offset, std::size_t pos, std::uint32_t value) {
  // A value may straddle two blocks; write it byte by byte.
  for (std::size_t k = 0; k < 4; ++k) {
    bytes[chain_position(*this, chain_offset, pos + k)] = static_cast<std::uint8_t>(value >> (8 * k));
  }
}

std::uint32_t BuiltArchive::chain_u32(std::uint32_t chain_offset, std::size_t pos) const {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    value |= std::uint32_t{bytes[chain_position(*this, chain_offset, pos + k)]} << (8 * k);
  }
  return value;
}

void BuiltArchive::write(const std::filesystem::path& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tarnvale::testing
