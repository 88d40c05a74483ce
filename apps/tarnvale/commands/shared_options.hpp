#pragma once

#include <filesystem>
#include <optional>

#include <CLI/CLI.hpp>

namespace tarnvale::workbench {

// Options that several subcommands take, named, defaulted and explained
// the same way in each. Each sets its default into the value it binds.
void add_portal_dat_option(CLI::App& command, std::filesystem::path& portal_dat);
void add_out_option(CLI::App& command, std::filesystem::path& out, const char* default_dir);
// `what` says what a worker takes at a time ("Surfaces decoded at once").
void add_jobs_option(CLI::App& command, unsigned& jobs, const char* what);
// --baseline DIR: an earlier survey's output directory; `what` says what it adds.
void add_baseline_option(CLI::App& command, std::optional<std::filesystem::path>& baseline, const char* what);

}  // namespace tarnvale::workbench
