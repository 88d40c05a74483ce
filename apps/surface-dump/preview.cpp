#include "preview.hpp"

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>
#include <utility>
#include <ostream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/io_error.hpp"

namespace surface_dump {

using tarnvale::DecodedSurface;
using tarnvale::tools::RunError;
using tarnvale::tools::RunResult;

namespace {

std::string os_message(int code) { return tarnvale::IoError::from_errno(code).message; }

// Owns a file descriptor; close() reports a failure, the destructor cannot.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }

  // A failing close can mean lost data, so it is an error like a failed write.
  RunResult<void> close() {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return std::unexpected(RunError(os_message(errno)));
    return {};
  }

 private:
  int fd_;
};

RunResult<void> write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(RunError(os_message(errno)));
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

// The header and the RGB raster, alpha dropped, in pixel order, through a
// fixed buffer so that a large image costs few system calls.
RunResult<void> write_ppm(int fd, const DecodedSurface& surface) {
  constexpr std::size_t kBufferSize = std::size_t{1} << 16;
  std::vector<std::uint8_t> buffer(kBufferSize);
  const std::string header = fmt::format("P6\n{} {}\n255\n", surface.width, surface.height);
  std::size_t used = static_cast<std::size_t>(std::ranges::copy(header, buffer.data()).out - buffer.data());

  std::uint64_t remaining = std::uint64_t{surface.width} * surface.height;
  const std::uint8_t* pixel = surface.pixels.data();
  while (remaining > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, (kBufferSize - used) / 3));
    std::uint8_t* rgb = buffer.data() + used;
    for (std::size_t i = 0; i < chunk; ++i, pixel += 4, rgb += 3) {
      rgb[0] = pixel[0];
      rgb[1] = pixel[1];
      rgb[2] = pixel[2];
    }
    used += 3 * chunk;
    remaining -= chunk;
    (void)TRY(write_all(fd, std::span(buffer.data(), used)));
    used = 0;
  }
  return write_all(fd, std::span(buffer.data(), used));
}

}  // namespace

std::filesystem::path default_preview_path(std::uint32_t did) {
  return fmt::format("/mnt/tessaly1/tmp/corvin-scratch/visual-fidelity/wave2-p15/dump_0x{:08X}.ppm", did);
}

RunResult<void> write_preview(const std::filesystem::path& path, const DecodedSurface& surface, std::ostream& out) {
  // Decoding hands over exactly width * height pixels; refuse anything shorter
  // rather than read past the buffer.
  const std::uint64_t pixel_count = std::uint64_t{surface.width} * surface.height;
  if (surface.pixels.size() / 4 < pixel_count) {
    return std::unexpected(RunError(fmt::format("pixel buffer of {} bytes is too short for a {}x{} image",
                                                surface.pixels.size(), surface.width, surface.height)));
  }
  // A directory that cannot be made shows up as a failed open just below.
  if (path.has_parent_path()) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(RunError(os_message(errno)).context(fmt::format("create {}", path.string())));
  FileDescriptor file(fd);
  (void)TRY(write_ppm(file.get(), surface));
  (void)TRY(file.close());
  fmt::print(out, "--- Preview ---\n");
  fmt::print(out, "Wrote PPM preview: {}\n", path.string());
  return {};
}

RunResult<void> preview_stage(const Cli& cli, std::uint32_t did, const DecodedSurface& surface, std::ostream& out) {
  if (cli.no_preview) return {};
  return write_preview(cli.preview.value_or(default_preview_path(did)), surface, out);
}

}  // namespace surface_dump
