#include "tarnvale/workbench/output/staged_directory.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <fmt/format.h>

#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/io_error.hpp"
#include "tarnvale/workbench/output/output_file.hpp"

namespace tarnvale::workbench {

using tools::RunError;
using tools::RunResult;

namespace {

// Hidden, beside the final name (one file system, so that the rename is one
// step), and with the process id so that two runs do not meet.
std::filesystem::path hidden_beside(const std::filesystem::path& path, const char* suffix) {
  return path.parent_path() / fmt::format(".{}.{}.{}", path.filename().string(), ::getpid(), suffix);
}

RunError write_failure(const std::filesystem::path& path, int code) {
  return RunError(IoError::from_errno(code).message).context(fmt::format("write {}", path.string()));
}

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace

RunResult<StagedDirectory> StagedDirectory::create(const std::filesystem::path& final_path) {
  // Without a trailing separator its parent is the directory that holds it.
  const std::filesystem::path final_dir = final_path.has_filename() ? final_path : final_path.parent_path();
  (void)TRY(create_directory_tree(final_dir));
  std::filesystem::path staging = hidden_beside(final_dir, "tmp");
  remove_quietly(staging);  // left by a killed run of a process with this id
  (void)TRY(create_directory_tree(staging));
  return StagedDirectory(final_dir, std::move(staging));
}

StagedDirectory::StagedDirectory(StagedDirectory&& other) noexcept
    : final_(std::move(other.final_)), staging_(std::exchange(other.staging_, {})) {}

StagedDirectory::~StagedDirectory() {
  if (!staging_.empty()) remove_quietly(staging_);
}

RunResult<void> StagedDirectory::write(std::string_view name, std::span<const unsigned char> bytes) const {
  return write_new_file(staging_ / name, bytes, final_ / name);
}

RunResult<void> StagedDirectory::commit() {
  // The two directories swap names: the final name always holds a whole
  // directory. A file system that cannot swap gets the earlier directory
  // moved aside first.
  if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, final_.c_str(), RENAME_EXCHANGE) != 0) {
    const std::filesystem::path aside = hidden_beside(final_, "old");
    if (::rename(final_.c_str(), aside.c_str()) != 0) return std::unexpected(write_failure(final_, errno));
    if (::rename(staging_.c_str(), final_.c_str()) != 0) {
      const int code = errno;
      ::rename(aside.c_str(), final_.c_str());
      return std::unexpected(write_failure(final_, code));
    }
    staging_ = aside;
  }
  // The staging name now holds the earlier directory.
  remove_quietly(staging_);
  staging_.clear();
  return {};
}

}  // namespace tarnvale::workbench
