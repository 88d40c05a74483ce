/*
 * Registers the uses subcommand and runs it. run_uses loads both archives, creates the output
 * directory, then counts every surface's polygon references per landblock in one pass. The
 * per-surface totals are derived from those landblock counts. Two CSV tables and a world map are
 * written, their paths are printed to out, and the summary goes to err.
 */
#include "commands/uses_command.hpp"

#include <chrono>
#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "tarnvale/workbench/archive/archive_role.hpp"
#include "tarnvale/tools/default_paths.hpp"
#include "tarnvale/workbench/output/output_file.hpp"
#include "tarnvale/workbench/runtime/parallel_for.hpp"
#include "commands/shared_options.hpp"
#include "tarnvale/workbench/world/surface_totals.hpp"
#include "tarnvale/common/try.hpp"
#include "world/uses_summary.hpp"
#include "world/uses_table.hpp"
#include "world/world_map.hpp"
#include "tarnvale/workbench/world/world_uses.hpp"

namespace tarnvale::workbench {

using tools::RunResult;

CLI::App* add_uses_command(CLI::App& app, UsesOptions& options) {
  // The default is set before the option is added, so capture_default_str can show it in the help.
  // A given --cell-dat overwrites it.
  options.cell_dat = tools::kDefaultCellDat;
  CLI::App* command = app.add_subcommand(
      "uses", "Count the polygon references of every surface in every landblock; write them by landblock and by "
              "surface");
  add_portal_dat_option(*command, options.portal_dat);
  command->add_option("--cell-dat", options.cell_dat, "Path to cell DAT")->type_name("CELL_DAT")->capture_default_str();
  add_out_option(*command, options.out, "uses");
  add_jobs_option(*command, options.jobs, "Landblocks counted at once");
  return command;
}

RunResult<void> run_uses(const UsesOptions& options, std::ostream& out, std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  const Archives archives = TRY(load_archives(options.portal_dat, options.cell_dat, options.jobs, err));
  const DatDatabase& portal = archives.portal;
  // cell_dat is always a path here, given or defaulted, so a cell archive is always passed to
  // load_archives.
  const DatDatabase& cell = *archives.cell;
  // Before the scan, so that an unusable directory fails at once.
  (void)TRY(create_directory_tree(options.out));

  const WorldUses world = TRY(count_world_uses(portal, cell, options.jobs, err));
  // Totals are folded from the landblock counts rather than counted again.
  const std::vector<SurfaceTotal> totals = surface_totals(world.landblocks);

  const std::filesystem::path by_landblock = options.out / "by_landblock.csv";
  const std::filesystem::path by_surface = options.out / "by_surface.csv";
  const std::filesystem::path map = options.out / "world.png";
  (void)TRY(write_file(by_landblock, by_landblock_csv(world.landblocks, options.jobs)));
  (void)TRY(write_file(by_surface, by_surface_csv(totals)));
  // The counts cover the landblocks the cell archive holds. They feed both the map and the largest
  // count in the summary.
  const WorldCounts counts = world_counts(held_landblocks(cell), world.landblocks);
  (void)TRY(write_world_map(map, counts));
  // All three paths are printed only after all three files are written.
  fmt::print(out, "{}\n{}\n{}\n", by_landblock.string(), by_surface.string(), map.string());
  out.flush();

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print(err, "{}{}", uses_summary(world, totals, largest_count(counts), seconds), version_mismatch_warning(world));
  return {};
}

}  // namespace tarnvale::workbench
