#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarnvale::testing {

struct ArchiveOptions {
  std::uint32_t block_size = 256;      // bytes per block, pointer included
  std::size_t entries_per_node = 61;   // 1 to 61; fewer makes deeper trees
  bool scatter_blocks = false;         // place blocks in shuffled order so chains jump around
  std::uint64_t seed = 1;
};

// How an archive is laid out, shared by the builder in memory and the
// writer that streams: a header at a fixed offset, then blocks of
// block_size bytes, each a u32 pointer to the next block of its chain (0
// ends it) and its share of the payload. Every file is one chain; so is
// every node of the directory, a B-tree written after the files.
namespace archive_layout {

inline constexpr std::uint32_t kHeaderOffset = 320;
inline constexpr std::uint32_t kDataStart = 400;
inline constexpr std::size_t kNodeSize = 1716;

// What the directory says of a file.
struct DirectoryEntry {
  std::uint32_t id = 0;
  std::uint32_t size = 0;  // stored bytes
  bool compressed = false;
};

// A directory node before layout: its own entries (indexes into the file
// list) and its children (indexes into the node list).
struct Node {
  std::vector<std::size_t> entries;
  std::vector<std::size_t> children;
};

// The directory of count files, root first and in pre-order; empty for no
// files. See archive_layout.cpp for its shape.
std::vector<Node> directory_tree(std::size_t count, std::size_t entries_per_node);

// How many blocks a chain of length payload bytes takes (at least one).
std::size_t blocks_for(std::size_t length, std::uint32_t block_size);

// The place of every block slot in the file (the files' chains first, in
// the order added, then the nodes'): in order, or shuffled by the seed.
std::vector<std::uint32_t> block_places(std::size_t slots, const ArchiveOptions& options);

// The offset of the block at a place.
inline std::uint32_t place_offset(std::uint32_t place, std::uint32_t block_size) {
  return static_cast<std::uint32_t>(kDataStart + std::size_t{place} * block_size);
}

// A node's payload, kNodeSize bytes. chain_offsets holds the first block of
// every chain: the files', then the nodes'.
std::vector<std::uint8_t> node_payload(const Node& node, std::span<const DirectoryEntry> files,
                                       std::span<const std::uint32_t> chain_offsets);

// The header for a file of file_size bytes whose directory starts at root.
std::vector<std::uint8_t> header_bytes(std::uint32_t block_size, std::uint32_t file_size, std::uint32_t root);

}  // namespace archive_layout
}  // namespace tarnvale::testing
