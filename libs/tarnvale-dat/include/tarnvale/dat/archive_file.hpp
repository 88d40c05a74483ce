#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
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
  // What a sequential read delivered: the bytes read before it stopped, and
  // the operating system's error if that is why it stopped early.
  struct Partial {
    std::size_t count = 0;
    std::optional<IoError> error;
  };
  // Reads up to out.size() bytes from the current position; fewer at the end
  // of the file or when the operating system fails.
  Partial read_some(std::span<std::uint8_t> out);

 private:
  ArchiveFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace tarnvale
