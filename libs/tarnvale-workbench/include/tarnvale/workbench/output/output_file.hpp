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

// Writes a whole file into a directory that nobody sees yet (a
// StagedDirectory's): straight to its name, which must be new, without the
// temporary file and rename that write_file pays for. Fails as write_file,
// naming the file by `shown_as`, the name it will have once in place.
tools::RunResult<void> write_new_file(const std::filesystem::path& path, std::span<const unsigned char> bytes,
                                      const std::filesystem::path& shown_as);

}  // namespace tarnvale::workbench
