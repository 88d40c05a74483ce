#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "run_error.hpp"

namespace tarnvale::workbench {

struct ShowOptions {
  std::string did;  // hexadecimal, read like surface-dump's --did
  std::filesystem::path portal_dat;
  std::optional<std::filesystem::path> png;
  std::optional<std::filesystem::path> overrides;
};

// `tarnvale show`: one surface as the survey's row for it, pretty-printed
// JSON, and optionally its full-size image as a PNG.
CLI::App* add_show_command(CLI::App& app, ShowOptions& options);

tools::RunResult<void> run_show(const ShowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarnvale::workbench
