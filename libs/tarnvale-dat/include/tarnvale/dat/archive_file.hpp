#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "tarnvale/dat/io_error.hpp"

namespace tarnvale {

// A file opened read-only, closed when the object goes away. Reads are
// positional: they share no file position, so a const object can serve
// several readers.
class ArchiveFile {
 public:
  static std::expected<ArchiveFile, IoError> open(const std::filesystem::path& path);

  ArchiveFile(ArchiveFile&& other) noexcept;
  ArchiveFile& operator=(ArchiveFile&& other) noexcept;
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
  ~ArchiveFile();

  // Size of the file when it was opened.
  std::uint64_t size() const { return size_; }

  // Fills out completely from offset, retrying interrupted and short reads;
  // the end of the file first is the end-of-data failure.
  std::expected<void, IoError> read_exact_at(std::uint64_t offset, std::span<std::uint8_t> out) const;

  // Sequential access, used only for the header.
  std::expected<std::uint64_t, IoError> seek(std::uint64_t offset);
  std::expected<std::uint64_t, IoError> tell() const;
  // Reads up to out.size() bytes from the current position; fewer only at the end of the file.
  std::expected<std::size_t, IoError> read_some(std::span<std::uint8_t> out);

 private:
  ArchiveFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace tarnvale
