#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "archive_layout.hpp"
#include "archive_sink.hpp"

namespace tarnvale::testing {

// What an ArchiveWriter wrote.
struct ArchiveSummary {
  std::size_t entries = 0;  // distinct identifiers
  std::uint64_t bytes = 0;  // size of the archive
};

// Writes an archive to disk as its files are added, with the same bytes as
// ArchiveBuilder::build for the same files and options, in memory that does
// not grow with the files' size. Where a block lands depends on how many
// blocks the whole archive has (the shuffle of scattered blocks), so each
// file's blocks go first to a scratch file beside the archive, in the order
// added; finish() then writes the archive front to back, every block taken
// from its place in the scratch file or, for the directory, from memory.
//
// The archive is built in a hidden temporary file beside path, which takes
// path's name once finish() has written all of it; a writer destroyed
// before that leaves no file behind. A failure to write throws
// std::runtime_error naming path and the operating system's reason.
class ArchiveWriter final : public ArchiveSink {
 public:
  ArchiveWriter(std::filesystem::path path, ArchiveOptions options);
  ~ArchiveWriter() override;
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  void add_stored(StoredFile file) override;

  // Writes the directory and the header and puts the archive in place.
  ArchiveSummary finish();

 private:
  void write_blocks(std::span<const std::uint32_t> places, std::span<const std::uint8_t> node_blocks);
  [[noreturn]] void fail(const char* doing) const;

  std::filesystem::path path_;
  std::filesystem::path temporary_;
  ArchiveOptions options_;
  std::size_t capacity_;                                    // payload bytes in a block
  std::vector<archive_layout::DirectoryEntry> files_;
  std::vector<std::uint32_t> first_slots_;                  // of each file's chain
  std::size_t slots_ = 0;                                   // blocks the files take
  int archive_fd_ = -1;
  int scratch_fd_ = -1;                                     // unlinked: gone when closed
  bool finished_ = false;
};

}  // namespace tarnvale::testing
