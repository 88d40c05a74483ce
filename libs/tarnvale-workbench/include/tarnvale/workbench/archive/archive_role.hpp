#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/dat/dat_database.hpp"

namespace tarnvale::workbench {

// The archives a subcommand takes, each opened after naming it on err
// ("Loading portal dat: PATH") and checked to be of the kind its option
// asks for (see archive_kind): an archive given in the other one's place
// fails with what it looks like and the option it belongs to, instead of
// giving counts of nothing in particular.
tools::RunResult<DatDatabase> load_portal_archive(const std::filesystem::path& path, std::ostream& err);

// The same checks of an archive already open, named by its path.
tools::RunResult<void> check_portal_archive(const DatDatabase& archive, const std::filesystem::path& path);
tools::RunResult<void> check_cell_archive(const DatDatabase& archive, const std::filesystem::path& path);

struct Archives {
  DatDatabase portal;
  std::optional<DatDatabase> cell;
};

// The portal archive and, when given, the cell archive. With more than one
// job the cell archive's directory, the larger one, is read on a second
// thread while the portal archive's is: the lines and the failures are
// still those of opening one after the other.
tools::RunResult<Archives> load_archives(const std::filesystem::path& portal_path,
                                         const std::optional<std::filesystem::path>& cell_path, unsigned jobs,
                                         std::ostream& err);

}  // namespace tarnvale::workbench
