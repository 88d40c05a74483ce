/*
 * Registers the --overrides option on a command and loads the table it names. A table that loads
 * is handed back whole. Otherwise each problem the loader reports becomes one diagnostic line on
 * err, and the run gets a single error.
 */
#include "overrides/overrides_option.hpp"

#include <ostream>

#include <fmt/format.h>

#include "tarnvale/workbench/overrides/diagnostic_line.hpp"

namespace tarnvale::workbench {

void add_overrides_option(CLI::App& command, std::optional<std::filesystem::path>& overrides) {
  command
      .add_option("--overrides", overrides,
                  "Apply this category override table (CSV: did,category[,note]): adds the override and final "
                  "columns and marks the suggestions it deals with; a table with errors stops the run")
      ->type_name("FILE");
}

tools::RunResult<OverrideTable> load_overrides(const std::filesystem::path& path, std::ostream& err) {
  auto table = load_override_table(path);
  if (table) return std::move(*table);
  // Every problem is printed before the command fails, so one run lists them all.
  for (const OverrideTableProblem& problem : table.error()) {
    err << diagnostic_line(path, problem.line, Severity::Error, problem.message);
  }
  return std::unexpected(
      tools::RunError(fmt::format("the override table {} has errors (listed above); nothing was done", path.string())));
}

}  // namespace tarnvale::workbench
