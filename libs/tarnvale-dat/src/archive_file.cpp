/*
 * Wraps a read-only POSIX descriptor together with the file size taken when it was opened, and
 * offers two ways to read it. Positional reads leave the shared file offset alone, while seek,
 * tell and read_some move and use that offset. The object is move-only: a moved-from object holds
 * -1, so only one owner ever closes the descriptor. Calls interrupted by a signal (EINTR) are
 * retried rather than reported.
 */
#include "tarnvale/dat/archive_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvale {

std::expected<ArchiveFile, IoError> ArchiveFile::open(const std::filesystem::path& path) {
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor from passing into programs started by exec. An open
    // interrupted by a signal is simply tried again.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(IoError::from_errno(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // errno is saved before close, because close may overwrite it.
    const int code = errno;
    ::close(fd);
    return std::unexpected(IoError::from_errno(code));
  }
  // The size is a snapshot: later growth of the file is not seen by size_.
  return ArchiveFile(fd, static_cast<std::uint64_t>(st.st_size));
}

// Setting -1 on the source stops its destructor from closing the descriptor now owned here.
ArchiveFile::ArchiveFile(ArchiveFile&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }

ArchiveFile& ArchiveFile::operator=(ArchiveFile&& other) noexcept {
  // Without the self-check, self-assignment would close the descriptor and then keep it.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
  }
  return *this;
}

ArchiveFile::~ArchiveFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, IoError> ArchiveFile::read_exact_at(std::uint64_t offset, std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    // pread leaves the file offset untouched, so this can be const and does not disturb seek or
    // tell. Short reads loop: a 100-byte request that gets 60 asks next for 40 at offset + 60.
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::from_errno(errno));
    }
    // Zero bytes means the file ended before out was filled.
    if (n == 0) return std::unexpected(IoError::unexpected_eof());
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::expected<std::uint64_t, IoError> ArchiveFile::seek(std::uint64_t offset) {
  const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET);
  if (pos < 0) return std::unexpected(IoError::from_errno(errno));
  return static_cast<std::uint64_t>(pos);
}

std::expected<std::uint64_t, IoError> ArchiveFile::tell() const {
  const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  if (pos < 0) return std::unexpected(IoError::from_errno(errno));
  return static_cast<std::uint64_t>(pos);
}

// Unlike read_exact_at, returns the count and any error together; bytes read before a failure stay
// counted, and a short count with no error means end of file.
ArchiveFile::Partial ArchiveFile::read_some(std::span<std::uint8_t> out) {
  Partial got;
  while (got.count < out.size()) {
    const ssize_t n = ::read(fd_, out.data() + got.count, out.size() - got.count);
    if (n < 0) {
      if (errno == EINTR) continue;
      got.error = IoError::from_errno(errno);
      break;
    }
    if (n == 0) break;
    got.count += static_cast<std::size_t>(n);
  }
  return got;
}

}  // namespace tarnvale
