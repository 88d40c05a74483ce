#pragma once

#include <filesystem>
#include <iosfwd>

#include <CLI/CLI.hpp>

#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

struct LsOptions {
  std::filesystem::path dat;
  bool json = false;
};

// `tarnvale ls`: the directory of any archive, entry by entry in identifier
// order, then the entries and bytes per top byte.
CLI::App* add_ls_command(CLI::App& app, LsOptions& options);

// The listing goes to out, the archive's name to err.
tools::RunResult<void> run_ls(const LsOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarnvale::workbench
