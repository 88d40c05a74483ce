#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include <CLI/CLI.hpp>

#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/dat/override_table.hpp"

namespace tarnvale::workbench {

// --overrides FILE, as survey and show take it.
void add_overrides_option(CLI::App& command, std::optional<std::filesystem::path>& overrides);

// The table given with --overrides, read before any work. A table with
// problems is never applied, not even in part: each problem is printed on
// err as "FILE:LINE: error: ..." and the command fails.
tools::RunResult<OverrideTable> load_overrides(const std::filesystem::path& path, std::ostream& err);

}  // namespace tarnvale::workbench
