#include "tarnvale/workbench/output/output_file.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "tarnvale/workbench/runtime/interrupt.hpp"
#include "tarnvale/dat/io_error.hpp"

namespace tarnvale::workbench {

using tools::RunError;
using tools::RunResult;

namespace {

RunError os_failure(std::string phrase, int code) {
  return RunError(IoError::from_errno(code).message).context(std::move(phrase));
}

// Where the bytes go: the file a symbolic link names (the link stays a
// link), and whether that is something other than a regular file, such as
// /dev/stdout or a pipe, which is written as it stands: it cannot be
// replaced, and renaming over it would destroy it.
struct Target {
  std::filesystem::path path;
  bool special = false;
};

Target target_of(const std::filesystem::path& path) {
  std::error_code error;
  Target target{path};
  if (std::filesystem::is_symlink(path, error)) {
    // A dangling link is replaced by the file.
    if (auto resolved = std::filesystem::canonical(path, error); !error) target.path = std::move(resolved);
  }
  struct stat status {};
  target.special = ::stat(target.path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
  return target;
}

// Beside the final name, so that the rename stays within one file system;
// hidden, so that a listing or a glob of the outputs does not show it; with
// the process id, so that two runs into one directory do not meet.
std::filesystem::path temporary_beside(const std::filesystem::path& path) {
  return path.parent_path() / fmt::format(".{}.{}.tmp", path.filename().string(), ::getpid());
}

// Writes every byte to an open descriptor and closes it; `name` is what a
// failure names. A failing close can mean lost data, so it fails the write.
RunResult<void> write_and_close(int fd, std::span<const unsigned char> bytes, const std::filesystem::path& name) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      ::close(fd);
      return std::unexpected(os_failure(fmt::format("write {}", name.string()), code));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) return std::unexpected(os_failure(fmt::format("write {}", name.string()), errno));
  return {};
}

RunResult<void> write_in_place(const Target& target, std::span<const unsigned char> bytes,
                               const std::filesystem::path& name) {
  const int fd = ::open(target.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_failure(fmt::format("create {}", name.string()), errno));
  return write_and_close(fd, bytes, name);
}

// Moves the complete temporary file to the final name. An earlier file is
// swapped with it rather than renamed over: ext4 flushes a file renamed over
// another at once, which for thousands of thumbnails costs more than
// writing them. Either way the final name holds a whole file at every
// moment. After a swap the temporary holds the earlier file, to be removed.
bool move_into_place(const std::filesystem::path& temporary, const std::filesystem::path& final_name) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final_name.c_str(), RENAME_EXCHANGE) == 0) return true;
  // No earlier file, or a file system that cannot swap.
  return ::rename(temporary.c_str(), final_name.c_str()) == 0;
}

// The new file is complete before it takes the final name, so that a run
// that fails or is interrupted leaves the earlier file whole, never a
// truncated one.
RunResult<void> replace(const Target& target, std::span<const unsigned char> bytes, const std::filesystem::path& name) {
  const std::filesystem::path temporary = temporary_beside(target.path);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(os_failure(fmt::format("create {}", name.string()), errno));
  auto written = write_and_close(fd, bytes, name);
  if (written && interrupted()) written = std::unexpected(interrupted_error());
  if (written && !move_into_place(temporary, target.path)) {
    written = std::unexpected(os_failure(fmt::format("write {}", name.string()), errno));
  }
  ::unlink(temporary.c_str());
  return written;
}

}  // namespace

RunResult<void> create_directory_tree(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) return std::unexpected(os_failure(fmt::format("create directory {}", path.string()), error.value()));
  return {};
}

RunResult<void> write_file(const std::filesystem::path& path, std::span<const unsigned char> bytes) {
  const Target target = target_of(path);
  return target.special ? write_in_place(target, bytes, path) : replace(target, bytes, path);
}

RunResult<void> write_new_file(const std::filesystem::path& path, std::span<const unsigned char> bytes,
                               const std::filesystem::path& shown_as) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(os_failure(fmt::format("create {}", shown_as.string()), errno));
  return write_and_close(fd, bytes, shown_as);
}

RunResult<void> write_file(const std::filesystem::path& path, std::string_view text) {
  return write_file(path, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

}  // namespace tarnvale::workbench
