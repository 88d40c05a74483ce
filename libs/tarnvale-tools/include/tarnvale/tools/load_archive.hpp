#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>

#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/dat/dat_database.hpp"

namespace tarnvale::tools {

// Opens an archive after naming it on err ("Loading portal dat: PATH" for
// the name "portal dat"), so that a failure follows the archive it concerns.
RunResult<DatDatabase> load_archive(std::string_view name, const std::filesystem::path& path, std::ostream& err);

// The line load_archive writes before it opens the archive.
void announce_archive(std::string_view name, const std::filesystem::path& path, std::ostream& err);

}  // namespace tarnvale::tools
