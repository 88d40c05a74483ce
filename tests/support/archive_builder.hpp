#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "archive_layout.hpp"
#include "archive_sink.hpp"

namespace tarnvale::testing {

// A written archive image plus where its pieces ended up, so tests can damage it.
struct BuiltArchive {
  std::vector<std::uint8_t> bytes;
  std::uint32_t block_size = 0;
  std::uint32_t root_offset = 0;
  std::vector<std::uint32_t> node_offsets;               // directory nodes in pre-order
  std::map<std::uint32_t, std::uint32_t> file_offsets;   // id -> first block (last one added wins)

  // Overwrites the u32 at logical position pos of the chain starting at chain_offset.
  void patch_chain_u32(std::uint32_t chain_offset, std::size_t pos, std::uint32_t value);
  std::uint32_t chain_u32(std::uint32_t chain_offset, std::size_t pos) const;
  void write(const std::filesystem::path& path) const;
};

// Writes real archives in memory: block chains, a directory tree whose
// internal nodes have count + 1 children, compressed entries. Entries are
// placed in the tree so that a pre-order walk meets them in the order they
// were added (a later duplicate id is the one a loader keeps).
class ArchiveBuilder final : public ArchiveSink {
 public:
  explicit ArchiveBuilder(ArchiveOptions options = {}) : options_(options) {}

  ArchiveBuilder& add(std::uint32_t id, std::vector<std::uint8_t> data, bool compress = false) {
    ArchiveSink::add(id, std::move(data), compress);
    return *this;
  }
  void add_stored(StoredFile file) override { files_.push_back(std::move(file)); }

  BuiltArchive build() const;

 private:
  ArchiveOptions options_;
  std::vector<StoredFile> files_;
};

}  // namespace tarnvale::testing
