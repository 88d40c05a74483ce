#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <unordered_set>
#include <vector>

#include "tarnvale/dat/archive_file.hpp"
#include "tarnvale/dat/dat_file_entry.hpp"
#include "tarnvale/dat/dat_header.hpp"
#include "tarnvale/dat/directory_index.hpp"
#include "tarnvale/dat/error.hpp"

namespace tarnvale {

// An open DAT archive: its header, its whole directory (loaded at open time)
// and the file. Immutable once opened; file reads are positional.
//
// Every stored byte sequence lives in a chain of blocks: each block starts
// with the absolute offset of the next block (0 ends the chain) followed by
// block_size - 4 payload bytes. The directory is a tree of 1716-byte nodes:
// 62 child offsets, an entry count and up to 61 DatFileEntry records.
class DatDatabase {
 public:
  static constexpr std::uint32_t kNodeSize = 1716;
  static constexpr std::uint32_t kBranches = 62;
  // Real directories are a few levels deep; anything deeper is damage.
  static constexpr int kMaxDirectoryDepth = 256;

  static std::expected<DatDatabase, DatError> open(const std::filesystem::path& path);

  const DatHeader& header() const { return header_; }
  const DirectoryIndex& entries() const { return entries_; }

  // Reads len bytes of the block chain that starts at offset.
  std::expected<std::vector<std::uint8_t>, DatError> read_file_data(std::uint32_t offset,
                                                                    std::uint32_t len) const;
  // The same into out, whose storage is reused. On failure out holds no
  // meaningful bytes.
  std::expected<void, DatError> read_file_data(std::uint32_t offset, std::uint32_t len,
                                               std::vector<std::uint8_t>& out) const;

  // A file's bytes by identifier, decompressed when its entry is flagged.
  std::expected<std::vector<std::uint8_t>, DatError> get_file(std::uint32_t id) const;

  // Storage that a caller reading many files in a row passes to get_file,
  // so that each file costs no allocation of its own: once the buffer has
  // grown to the largest file met, reading is the reads alone.
  struct FileBuffer {
    std::vector<std::uint8_t> bytes;   // the file, after get_file
    std::vector<std::uint8_t> stored;  // a compressed file as stored
  };
  // The same bytes and failures as get_file(id), held in buffer.bytes; the
  // span is valid until the buffer is used again.
  std::expected<std::span<const std::uint8_t>, DatError> get_file(std::uint32_t id, FileBuffer& buffer) const;

 private:
  DatDatabase(DatHeader header, ArchiveFile file) : header_(std::move(header)), file_(std::move(file)) {}

  // State of one directory load: the entries met so far, in pre-order, and
  // the nodes already visited (a node reached twice means a cycle).
  struct DirectoryWalk {
    std::vector<DatFileEntry> entries;
    std::unordered_set<std::uint32_t> visited;
  };

  static std::expected<DatHeader, DatError> read_header(ArchiveFile& file);
  std::expected<void, DatError> read_directory();
  std::expected<void, DatError> read_node(std::uint32_t offset, int depth, DirectoryWalk& walk);

  DatHeader header_;
  DirectoryIndex entries_;
  ArchiveFile file_;
};

}  // namespace tarnvale
