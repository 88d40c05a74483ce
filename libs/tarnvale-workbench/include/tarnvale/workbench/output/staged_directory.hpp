#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

// A directory of many files that appears whole or not at all. Its files are
// written into a fresh hidden directory beside the final one, which takes
// the final name in one step once everything is in it: thousands of small
// files cost one rename instead of one each, and a run that fails or is
// interrupted before commit() leaves the earlier directory as it was.
class StagedDirectory {
 public:
  // Creates the final directory's parents (and the directory itself, so
  // that a file in its place fails here, as "create directory <path>") and
  // a fresh staging directory beside it.
  static tools::RunResult<StagedDirectory> create(const std::filesystem::path& final_path);

  StagedDirectory(StagedDirectory&& other) noexcept;
  StagedDirectory& operator=(StagedDirectory&&) = delete;
  StagedDirectory(const StagedDirectory&) = delete;
  StagedDirectory& operator=(const StagedDirectory&) = delete;
  // Removes the staging directory unless it was committed.
  ~StagedDirectory();

  // The directory's final path.
  const std::filesystem::path& final_path() const { return final_; }

  // Writes a new file of the directory (from any thread, one file each); a
  // failure names the file by its final path.
  tools::RunResult<void> write(std::string_view name, std::span<const unsigned char> bytes) const;

  // Puts the staging directory in the final one's place and removes the
  // earlier one. A failure is "write <final path>" with the system's reason.
  tools::RunResult<void> commit();

 private:
  StagedDirectory(std::filesystem::path final_path, std::filesystem::path staging)
      : final_(std::move(final_path)), staging_(std::move(staging)) {}

  std::filesystem::path final_;
  std::filesystem::path staging_;  // empty once committed or moved from
};

}  // namespace tarnvale::workbench
