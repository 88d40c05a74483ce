#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

// Creates the directory and its missing parents; a failure is "create
// directory <path>" with the operating system's message.
tools::RunResult<void> create_directory_tree(const std::filesystem::path& path);

// Writes a whole file (mode 0666 before the umask). The bytes go to a
// hidden temporary file beside the final name, which takes that name only
// once it is complete: a failed or interrupted write leaves the earlier file
// as it was and no temporary behind (an interrupt fails it with
// interrupted_error()). A target that is not a regular file (a device, a
// pipe) is written in place; a symbolic link is followed. A failed open is
// "create <path>", a failed write, close or rename "write <path>", each with
// the operating system's message as cause.
tools::RunResult<void> write_file(const std::filesystem::path& path, std::span<const unsigned char> bytes);
tools::RunResult<void> write_file(const std::filesystem::path& path, std::string_view text);

}  // namespace tarnvale::workbench
