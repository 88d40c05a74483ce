#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include <CLI/CLI.hpp>

#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

struct OverridesCheckOptions {
  std::filesystem::path table;
  std::filesystem::path portal_dat;
  unsigned jobs = 1;
  std::optional<std::filesystem::path> baseline;  // the survey before a client update
};

// `tarnvale overrides`, a group of subcommands on an override table; its one
// member is `check`, which checks a table against an archive. Returns the
// `check` subcommand.
CLI::App* add_overrides_command(CLI::App& app, OverridesCheckOptions& options);

// Writes one line per finding and a summary line to out, the archive's name
// and the progress to err. The result is whether the table passed: true when
// there is no error (warnings allowed). Fails when the archive cannot be
// opened.
tools::RunResult<bool> run_overrides_check(const OverridesCheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarnvale::workbench
