/*
 * Registers `tarnvale overrides check` and runs it. The run reads the table, then an optional
 * baseline, opens the portal archive and collects findings from check_overrides. It prints one
 * diagnostic line per finding and a summary, and reports a pass when no finding is an error.
 */
#include "commands/overrides_command.hpp"

#include <algorithm>
#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "tarnvale/workbench/archive/archive_role.hpp"
#include "tarnvale/workbench/baseline/baseline.hpp"
#include "tarnvale/workbench/overrides/override_findings.hpp"
#include "commands/counted.hpp"
#include "commands/shared_options.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale::workbench {

CLI::App* add_overrides_command(CLI::App& app, OverridesCheckOptions& options) {
  CLI::App* group = app.add_subcommand("overrides", "Work on a table of category overrides");
  group->require_subcommand(1);
  CLI::App* check = group->add_subcommand(
      "check", "Check an override table against the portal archive: errors and warnings in the form compilers use");
  check->add_option("FILE", options.table, "The override table (CSV: did,category[,note])")->type_name("FILE")->required();
  add_portal_dat_option(*check, options.portal_dat);
  add_jobs_option(*check, options.jobs, "Surfaces decoded at once");
  add_baseline_option(*check, options.baseline,
                      "warns of overrides whose picture changed since, and says where a gone surface moved");
  return check;
}

tools::RunResult<bool> run_overrides_check(const OverridesCheckOptions& options, std::ostream& out, std::ostream& err) {
  // Not wrapped in TRY, so reading the table cannot stop the run here. Whatever the reading holds
  // goes on to check_overrides.
  const OverrideTableReading reading = read_override_table_file(options.table);
  std::optional<Baseline> baseline;
  // The baseline is read before the archive is opened, so a bad baseline directory fails before
  // any archive is loaded.
  if (options.baseline) baseline = TRY(read_baseline(*options.baseline, options.jobs));
  const DatDatabase portal = TRY(load_portal_archive(options.portal_dat, err));
  const std::vector<OverrideFinding> findings = TRY(check_overrides(reading, portal, options.portal_dat.string(),
                                                                    options.jobs, err, baseline ? &*baseline : nullptr));

  for (const OverrideFinding& finding : findings) {
    out << diagnostic_line(options.table, finding.line, finding.severity, finding.message);
  }
  // Every finding that is not an error counts as a warning; e.g. 5 findings with 2 errors print "2
  // errors, 3 warnings".
  const auto errors = static_cast<std::size_t>(
      std::ranges::count(findings, Severity::Error, &OverrideFinding::severity));
  fmt::print(out, "Checked {} against {}: {}, {}\n", counted(reading.table.entries().size(), "override"),
             options.portal_dat.string(), counted(errors, "error"), counted(findings.size() - errors, "warning"));
  out.flush();
  // A failed check still returns a value (false). Run errors, such as an archive that cannot be
  // opened, come back as an error instead.
  return errors == 0;
}

}  // namespace tarnvale::workbench
