#pragma once

#include <cstdint>
#include <vector>

namespace tarnvale::testing {

// A file as an archive stores it: its bytes after compression, if any.
struct StoredFile {
  std::uint32_t id = 0;
  std::vector<std::uint8_t> stored;
  bool compressed = false;
};

// Compresses the data when asked (the archives' LRS scheme), which is the
// costly part of adding a small file; callers on several threads make their
// stored files with it and add them in order.
StoredFile store_file(std::uint32_t id, std::vector<std::uint8_t> data, bool compress);

// Where the records of an archive go, in the order they are added: an
// ArchiveBuilder that lays the archive out in memory, or an ArchiveWriter
// that streams it to disk. Both give the same bytes for the same files.
class ArchiveSink {
 public:
  virtual ~ArchiveSink() = default;

  virtual void add_stored(StoredFile file) = 0;

  ArchiveSink& add(std::uint32_t id, std::vector<std::uint8_t> data, bool compress = false) {
    add_stored(store_file(id, std::move(data), compress));
    return *this;
  }
};

}  // namespace tarnvale::testing
