#include "output_file.hpp"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "tarnvale/dat/io_error.hpp"

namespace tarnvale::workbench {

using tools::RunError;
using tools::RunResult;

namespace {

RunError os_failure(std::string phrase, int code) {
  return RunError(IoError::from_errno(code).message).context(std::move(phrase));
}

}  // namespace

RunResult<void> create_directory_tree(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) return std::unexpected(os_failure(fmt::format("create directory {}", path.string()), error.value()));
  return {};
}

RunResult<void> write_file(const std::filesystem::path& path, std::span<const unsigned char> bytes) {
  // An earlier run's file is replaced by a new one rather than truncated:
  // rewriting a truncated file makes the file system flush it at close,
  // which for thousands of thumbnails costs more than writing them.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return std::unexpected(os_failure(fmt::format("create {}", path.string()), errno));
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(os_failure(fmt::format("create {}", path.string()), errno));
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int code = errno;
      ::close(fd);
      return std::unexpected(os_failure(fmt::format("write {}", path.string()), code));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  // A failing close can mean lost data, so it fails the write.
  if (::close(fd) != 0) return std::unexpected(os_failure(fmt::format("write {}", path.string()), errno));
  return {};
}

RunResult<void> write_file(const std::filesystem::path& path, std::string_view text) {
  return write_file(path, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

}  // namespace tarnvale::workbench
