/*
 * Registers and runs the `survey` subcommand. A run opens the portal archive and creates the
 * output directory, or its thumbnail subdirectory. It then decodes every surface over `jobs`
 * workers under a progress line and writes surfaces.csv, surfaces.jsonl and, with thumbnails,
 * index.html. The paths written are listed on `out`, one per line, and the summary with the
 * elapsed time goes to `err` last.
 */
#include "survey_command.hpp"

#include <chrono>
#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "contact_sheet.hpp"
#include "default_paths.hpp"
#include "output_file.hpp"
#include "parallel_for.hpp"
#include "survey.hpp"
#include "survey_summary.hpp"
#include "survey_table.hpp"
#include "tarnvale/common/try.hpp"
#include "thumbnail.hpp"

namespace tarnvale::workbench {

using tools::RunError;
using tools::RunResult;

CLI::App* add_survey_command(CLI::App& app, SurveyOptions& options) {
  // The defaults are set before the options are registered, so that capture_default_str shows them
  // in the help and they stand when an option is absent.
  options.portal_dat = tools::kDefaultPortalDat;
  options.out = "survey";
  options.jobs = default_jobs();
  CLI::App* command = app.add_subcommand(
      "survey", "Decode, measure and classify every Surface of the portal archive; write a table, thumbnails and a "
                "contact sheet");
  command->add_option("--portal-dat", options.portal_dat, "Path to portal DAT")->type_name("PORTAL_DAT")->capture_default_str();
  command->add_option("--out", options.out, "Directory to write into (created with its parents)")
      ->type_name("DIR")
      ->capture_default_str();
  command->add_option("--jobs", options.jobs, "Surfaces decoded at once (default: the number of cores)")
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u))
      ->capture_default_str();
  command->add_flag("--no-thumbnails", options.no_thumbnails, "Write only the table: no thumbnails, no contact sheet");
  return command;
}

RunResult<void> run_survey(const SurveyOptions& options, std::ostream& out, std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  fmt::print(err, "Loading portal dat: {}\n", options.portal_dat.string());
  err.flush();
  auto portal = DatDatabase::open(options.portal_dat);
  // An open failure is wrapped in a RunError here rather than passed through TRY.
  if (!portal) return std::unexpected(RunError(portal.error()));

  const bool thumbnails = !options.no_thumbnails;
  const std::filesystem::path thumbnail_dir = options.out / kThumbnailDirectory;
  (void)TRY(create_directory_tree(thumbnails ? thumbnail_dir : options.out));

  std::vector<SurveyRow> rows;
  {
    // The block ends the ProgressLine's lifetime before any table is written. Its total is the
    // number of surface identifiers in the archive.
    ProgressLine progress(err, ProgressLine::stderr_is_terminal(), "surfaces", surface_ids(*portal).size());
    rows = TRY(survey_surfaces(*portal, options.jobs, thumbnails ? std::optional(thumbnail_dir) : std::nullopt, progress));
  }

  std::vector<std::filesystem::path> written;
  // A path is recorded only after its write succeeds, and a failed write returns at once, so `out`
  // lists only files that were written.
  auto write = [&](const std::filesystem::path& path, const std::string& text) -> RunResult<void> {
    (void)TRY(write_file(path, text));
    written.push_back(path);
    return {};
  };
  (void)TRY(write(options.out / "surfaces.csv", survey_csv(rows, false)));
  (void)TRY(write(options.out / "surfaces.jsonl", survey_jsonl(rows, false)));
  if (thumbnails) {
    // The thumbnail directory is listed after the two tables and before index.html.
    written.push_back(thumbnail_dir);
    (void)TRY(write(options.out / "index.html", contact_sheet_html(rows, options.portal_dat.filename().string())));
  }

  for (const auto& path : written) fmt::print(out, "{}\n", path.string());
  out.flush();
  // The time runs from the start of the command, so it includes loading the archive and writing
  // the files.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print(err, "{}", survey_summary(rows, seconds));
  return {};
}

}  // namespace tarnvale::workbench
