#pragma once

#include <filesystem>
#include <iosfwd>

#include <CLI/CLI.hpp>

#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

struct UsesOptions {
  std::filesystem::path portal_dat;
  std::filesystem::path cell_dat;
  std::filesystem::path out;
  unsigned jobs = 1;
};

// `tarnvale uses`: the polygon references of every surface in every
// landblock, in one pass over the cell archive, written as by_landblock.csv
// and by_surface.csv, and pictured per landblock in world.png.
CLI::App* add_uses_command(CLI::App& app, UsesOptions& options);

// Paths written go to out, progress and the summary to err.
tools::RunResult<void> run_uses(const UsesOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarnvale::workbench
