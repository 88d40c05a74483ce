/*
 * Builds an archive image in memory. Each file's stored bytes, and then each node of the directory
 * tree, get a chain of fixed-size blocks whose first 4 bytes hold the offset of the chain's next
 * block, with 0 ending the chain. The header then records the block size, the image size and the
 * root node's offset. Node payloads name the files' chain offsets, so every chain is placed before
 * anything is written. The helpers that read and patch a value resolve a position inside a chain
 * block by block, so one value may span two blocks.
 */
#include "archive_builder.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "byte_writer.hpp"

namespace tarnvale::testing {

namespace layout = archive_layout;

BuiltArchive ArchiveBuilder::build() const {
  const std::uint32_t block_size = options_.block_size;
  if (block_size <= 4) throw std::invalid_argument("builder needs block_size > 4");
  // Payload bytes per block, after the 4-byte link: a block size of 16 carries 12.
  const std::size_t capacity = block_size - 4;
  const std::vector<layout::Node> nodes = layout::directory_tree(files_.size(), options_.entries_per_node);

  // Chains: files first, then nodes; each gets its run of block slots.
  std::vector<std::size_t> chain_first_slot;
  std::vector<std::size_t> chain_blocks;
  std::size_t slots = 0;
  // Slots are numbered in chain order; block_places then maps each slot to its position in the
  // file, so a chain's blocks need not sit next to each other.
  auto add_chain = [&](std::size_t len) {
    chain_first_slot.push_back(slots);
    chain_blocks.push_back(layout::blocks_for(len, block_size));
    slots += chain_blocks.back();
  };
  for (const auto& f : files_) add_chain(f.stored.size());
  for (std::size_t n = 0; n < nodes.size(); ++n) add_chain(layout::kNodeSize);

  const std::vector<std::uint32_t> place = layout::block_places(slots, options_);
  auto slot_offset = [&](std::size_t slot) { return layout::place_offset(place[slot], block_size); };
  std::vector<std::uint32_t> chain_offsets;
  for (const std::size_t first : chain_first_slot) chain_offsets.push_back(slot_offset(first));

  BuiltArchive out;
  out.block_size = block_size;
  out.bytes.assign(layout::kDataStart + slots * block_size, 0);

  auto write_chain = [&](std::size_t chain, const std::vector<std::uint8_t>& payload) {
    const std::size_t first = chain_first_slot[chain];
    for (std::size_t b = 0; b < chain_blocks[chain]; ++b) {
      const std::uint32_t at = slot_offset(first + b);
      // The last block of a chain links to 0.
      const std::uint32_t next = b + 1 < chain_blocks[chain] ? slot_offset(first + b + 1) : 0;
      patch_u32(out.bytes, at, next);
      const std::size_t from = b * capacity;
      // Clamped so the final block takes only what is left: with a capacity of 12 and a 30-byte
      // payload, the blocks carry 12, 12 and 6.
      const std::size_t len = std::min(capacity, payload.size() - std::min(payload.size(), from));
      std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(from), len, out.bytes.begin() + at + 4);
    }
  };

  std::vector<layout::DirectoryEntry> entries;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    write_chain(i, files_[i].stored);
    out.file_offsets[files_[i].id] = chain_offsets[i];
    entries.push_back({files_[i].id, static_cast<std::uint32_t>(files_[i].stored.size()), files_[i].compressed});
  }
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    // A node payload needs the entries and chain offsets of all the files, so nodes are written
    // after every file.
    write_chain(files_.size() + n, layout::node_payload(nodes[n], entries, chain_offsets));
    out.node_offsets.push_back(chain_offsets[files_.size() + n]);
  }
  // The root is the first node chain; a tree with no nodes leaves it 0.
  out.root_offset = nodes.empty() ? 0 : chain_offsets[files_.size()];

  const auto header = layout::header_bytes(block_size, static_cast<std::uint32_t>(out.bytes.size()), out.root_offset);
  std::copy(header.begin(), header.end(), out.bytes.begin() + layout::kHeaderOffset);
  return out;
}

namespace {

// Logical position pos of a chain -> absolute offset in the image.
std::size_t chain_position(const BuiltArchive& a, std::uint32_t chain_offset, std::size_t pos) {
  const std::size_t capacity = a.block_size - 4;
  std::uint32_t block = chain_offset;
  // Follows links one block per capacity: with a capacity of 12, position 13 lands at byte 1 of
  // the second block.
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
    // Little-endian, and each byte's place is found on its own.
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
  // Checked after the write, so a failure to open or to write throws.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tarnvale::testing
