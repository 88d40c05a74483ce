#pragma once

#include <filesystem>
#include <iosfwd>

#include "run_error.hpp"
#include "tarnvale/dat/dat_database.hpp"

namespace tarnvale::workbench {

// The archives a subcommand takes, each opened after naming it on err
// ("Loading portal dat: PATH") and checked to be of the kind its option
// asks for (see archive_kind): an archive given in the other one's place
// fails with what it looks like and the option it belongs to, instead of
// giving counts of nothing in particular.
tools::RunResult<DatDatabase> load_portal_archive(const std::filesystem::path& path, std::ostream& err);
tools::RunResult<DatDatabase> load_cell_archive(const std::filesystem::path& path, std::ostream& err);

}  // namespace tarnvale::workbench
