/*
 * Adds options that several subcommands share. Each helper writes its default into the bound value
 * before registering the option, so the help shows the default through capture_default_str and the
 * value holds it when the option is absent.
 */
#include "commands/shared_options.hpp"

#include <fmt/format.h>

#include "tarnvale/tools/default_paths.hpp"
#include "tarnvale/workbench/runtime/parallel_for.hpp"

namespace tarnvale::workbench {

void add_portal_dat_option(CLI::App& command, std::filesystem::path& portal_dat) {
  portal_dat = tools::kDefaultPortalDat;
  command.add_option("--portal-dat", portal_dat, "Path to portal DAT")->type_name("PORTAL_DAT")->capture_default_str();
}

void add_out_option(CLI::App& command, std::filesystem::path& out, const char* default_dir) {
  out = default_dir;
  command.add_option("--out", out, "Directory to write into (created with its parents)")
      ->type_name("DIR")
      ->capture_default_str();
}

void add_jobs_option(CLI::App& command, unsigned& jobs, const char* what) {
  jobs = default_jobs();
  // Range(1, 1024) makes the parser reject zero jobs and any count above 1024.
  command.add_option("--jobs", jobs, fmt::format("{} (default: the number of cores)", what))
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u))
      ->capture_default_str();
}

// No default is set: an absent --baseline leaves the optional empty.
void add_baseline_option(CLI::App& command, std::optional<std::filesystem::path>& baseline, const char* what) {
  command.add_option("--baseline", baseline, fmt::format("An earlier survey's output directory: {}", what))
      ->type_name("DIR");
}

}  // namespace tarnvale::workbench
