/*
 * Registers the survey subcommand's options and runs a survey from them. run_survey reads every
 * input first (override table, baseline, model, archives), then makes the output directory and
 * hands all inputs to survey_rows. survey_rows returns rows, world uses, totals, an override tally
 * and changes since the baseline. From these the tables are written, then the staged thumbnails
 * are committed, then the page data and index.html are written. Written paths go to out at the
 * end, and the summary goes to err. The helper baseline_thumbnails gives the page a path to the
 * baseline's thumbnails.
 */
#include "commands/survey_command.hpp"

#include <algorithm>
#include <chrono>
#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "tarnvale/workbench/baseline/baseline.hpp"
#include "tarnvale/workbench/baseline/removed_table.hpp"
#include "tarnvale/workbench/overrides/apply_overrides.hpp"
#include "tarnvale/workbench/overrides/carried_table.hpp"
#include "tarnvale/workbench/overrides/learn_from_table.hpp"
#include "tarnvale/workbench/archive/archive_role.hpp"
#include "page/contact_sheet.hpp"
#include "tarnvale/workbench/output/output_file.hpp"
#include "tarnvale/workbench/output/staged_directory.hpp"
#include "tarnvale/workbench/overrides/overrides_draft.hpp"
#include "overrides/overrides_option.hpp"
#include "tarnvale/workbench/runtime/parallel_for.hpp"
#include "commands/shared_options.hpp"
#include "tarnvale/workbench/world/surface_totals.hpp"
#include "tarnvale/workbench/survey/survey_rows.hpp"
#include "survey/survey_summary.hpp"
#include "tarnvale/workbench/survey/survey_table.hpp"
#include "tarnvale/common/try.hpp"
#include "tarnvale/workbench/survey/thumbnail.hpp"
#include "world/uses_summary.hpp"
#include "page/look_alikes.hpp"
#include "page/world_page_data.hpp"
#include "tarnvale/workbench/world/world_uses.hpp"

namespace tarnvale::workbench {

using tools::RunResult;

// CLI11 keeps references into options and fills them during parsing, so options must outlive the
// parse and be read only after it.
CLI::App* add_survey_command(CLI::App& app, SurveyOptions& options) {
  CLI::App* command = app.add_subcommand(
      "survey", "Decode, measure and classify every Surface of the portal archive; write a table, thumbnails and a "
                "contact sheet");
  add_portal_dat_option(*command, options.portal_dat);
  // Unlike uses, --cell-dat has no default here, so cell_dat stays empty and the world columns are
  // left out unless the option is given.
  command->add_option("--cell-dat", options.cell_dat,
                      "Also count every surface's polygon references over all landblocks of this cell DAT: adds the "
                      "refs and landblocks columns and orders the contact sheet by use")
      ->type_name("CELL_DAT");
  add_out_option(*command, options.out, "survey");
  add_overrides_option(*command, options.overrides);
  add_jobs_option(*command, options.jobs, "Surfaces decoded at once");
  add_baseline_option(*command, options.baseline,
                      "adds the change column (new, picture, flags, same, failed) and writes removed.csv; with "
                      "--overrides, also overrides.carried.csv");
  command->add_flag("--no-thumbnails", options.no_thumbnails, "Write only the table: no thumbnails, no contact sheet");
  add_model_options(*command, options.model);
  return command;
}

namespace {

// The baseline's thumbnail directory as the page at out/index.html loads it:
// relative to out where both are on one tree, else absolute; '/' between parts.
// None when the survey replaces its own baseline: its thumbnails are gone.
std::string baseline_thumbnails(const std::filesystem::path& baseline, const std::filesystem::path& out) {
  std::error_code ec;
  // An empty string stands for "no baseline thumbnails" when baseline and out are the same
  // directory.
  if (std::filesystem::equivalent(baseline, out, ec)) return "";
  const std::filesystem::path absolute = std::filesystem::absolute(baseline / kThumbnailDirectory, ec);
  // Every call that takes an error_code clears it on success, so ec here reports only the
  // relative() call. absolute(out, ec) runs first, as its argument.
  std::filesystem::path relative = std::filesystem::relative(absolute, std::filesystem::absolute(out, ec), ec);
  // Example: baseline runs/old and out runs/new give "../old/" followed by the thumbnail
  // directory's name. generic_string gives '/' separators on every platform. Absolute is the
  // fallback on error or an empty result.
  return (ec || relative.empty() ? absolute : relative).generic_string();
}

}  // namespace

// Any failing TRY returns its error at once. Since every input is read before any directory is
// made, a bad input leaves the output location untouched.
RunResult<void> run_survey(const SurveyOptions& options, std::ostream& out, std::ostream& err) {
  // Timed from the start, so the seconds in the summary include loading the archives.
  const auto started = std::chrono::steady_clock::now();
  std::optional<OverrideTable> table;
  if (options.overrides) table = TRY(load_overrides(*options.overrides, err));
  std::optional<Baseline> baseline;
  if (options.baseline) baseline = TRY(read_baseline(*options.baseline, options.jobs));
  const ChosenModel model = TRY(ChosenModel::from(options.model));
  const Archives archives = TRY(load_archives(options.portal_dat, options.cell_dat, options.jobs, err));
  const DatDatabase& portal = archives.portal;
  const std::optional<DatDatabase>& cell = archives.cell;

  const bool thumbnails = !options.no_thumbnails;
  const std::filesystem::path thumbnail_dir = options.out / kThumbnailDirectory;
  // The thumbnails take their directory's name only once the tables are
  // written too, just before the page that shows them.
  std::optional<StagedDirectory> staged_thumbnails;
  if (thumbnails) {
    // With thumbnails on, only the staged directory is created here. Without them, out itself is
    // made so the table writes have a place to go.
    staged_thumbnails.emplace(TRY(StagedDirectory::create(thumbnail_dir)));
  } else {
    (void)TRY(create_directory_tree(options.out));
  }

  // Null pointers mark absent optional inputs. They point into locals of this function, which stay
  // alive until the end of the run.
  const SurveyInputs inputs{.portal = portal,
                            .cell = cell ? &*cell : nullptr,
                            .table = table ? &*table : nullptr,
                            .baseline = baseline ? &*baseline : nullptr,
                            .model = model.get()};
  // A null stage tells survey_rows to make no thumbnails. The last argument asks whether stderr is
  // a terminal, which decides the progress line.
  const SurveyResult survey = TRY(survey_rows(inputs, options.jobs,
                                              staged_thumbnails ? &*staged_thumbnails : nullptr,
                                              err, ProgressLine::stderr_is_terminal()));
  const std::vector<SurveyRow>& rows = survey.rows;
  const std::optional<WorldUses>& world = survey.world;
  const std::vector<SurfaceTotal>& totals = survey.totals;
  const std::optional<OverrideTally>& tally = survey.tally;
  const SurveyColumns columns = survey.columns();

  // The lambda records each path only after its write succeeds, so the final listing holds just
  // the files actually written, in order.
  std::vector<std::filesystem::path> written;
  auto write = [&](const std::filesystem::path& path, const std::string& text) -> RunResult<void> {
    (void)TRY(write_file(path, text));
    written.push_back(path);
    return {};
  };
  (void)TRY(write(options.out / "surfaces.csv", survey_csv(rows, columns)));
  (void)TRY(write(options.out / "surfaces.jsonl", survey_jsonl(rows, columns)));
  (void)TRY(write(options.out / kOverridesDraftFile, overrides_draft(table ? *table : OverrideTable::empty(), rows)));
  // The learned table needs a given table, removed.csv needs a baseline comparison, and the
  // carried table needs both.
  if (table) (void)TRY(write(options.out / kLearnedTableFile, learned_table(*table, rows)));
  if (survey.changes) (void)TRY(write(options.out / kRemovedFile, removed_csv(survey.changes->removed)));
  if (survey.changes && table) {
    (void)TRY(write(options.out / kCarriedTableFile, carried_table(*table, survey.changes->removed)));
  }
  if (thumbnails) {
    (void)TRY(staged_thumbnails->commit());
    // The thumbnail directory is listed only once its commit has succeeded.
    written.push_back(thumbnail_dir);
    // The page's data before the page, which loads it.
    if (world) (void)TRY(write(options.out / kWorldPageScript, world_page_script(held_landblocks(*cell), world->landblocks)));
    // The page names the override table by its file name alone. options.overrides is set whenever
    // table is, since table is loaded only from it.
    const std::optional<GivenTable> given =
        table ? std::optional<GivenTable>({*table, options.overrides->filename().string()}) : std::nullopt;
    const std::optional<PageBaseline> page_baseline =
        survey.changes ? std::optional<PageBaseline>({baseline_thumbnails(*options.baseline, options.out),
                                                      survey.changes->removed})
                       : std::nullopt;
    // Only the portal archive's file name is shown on the page, not its full path.
    const ContactSheet sheet = contact_sheet(rows, options.portal_dat.filename().string(), given ? &*given : nullptr,
                                             page_baseline ? &*page_baseline : nullptr);
    (void)TRY(write(options.out / kLookAlikesScript, sheet.look_alikes));
    (void)TRY(write(options.out / "index.html", sheet.page));
  }

  // Paths are printed only after every write has succeeded. out is flushed before the summary goes
  // to err, so the two streams do not interleave out of order.
  for (const auto& path : written) fmt::print(out, "{}\n", path.string());
  out.flush();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print(err, "{}", survey_summary(rows, seconds));
  // Each extra summary line appears only when its part of the survey exists: world use, override
  // tally, changes.
  if (world) fmt::print(err, "{}{}", survey_use_line(*world, totals), version_mismatch_warning(*world));
  if (tally) fmt::print(err, "{}", survey_override_line(*tally));
  if (survey.changes) fmt::print(err, "{}", survey_change_lines(*survey.changes));
  return {};
}

}  // namespace tarnvale::workbench
