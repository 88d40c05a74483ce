#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "commands/model_choice.hpp"
#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

struct ShowOptions {
  std::string did;  // hexadecimal, read like surface-dump's --did
  std::filesystem::path portal_dat;
  std::optional<std::filesystem::path> png;
  std::optional<std::filesystem::path> overrides;
  std::optional<std::filesystem::path> cell_dat;  // with it, the surface's use across the world
  std::optional<std::filesystem::path> map;       // needs cell_dat
  unsigned jobs = 1;
  ModelChoice model;
};

// `tarnvale show`: one surface as the survey's row for it, pretty-printed
// JSON, and optionally its full-size image as a PNG. With a cell archive the
// whole world is counted once, the row gains refs and landblocks as the
// survey's does, and the surface's references per landblock can be pictured
// as a world map.
CLI::App* add_show_command(CLI::App& app, ShowOptions& options);

tools::RunResult<void> run_show(const ShowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarnvale::workbench
