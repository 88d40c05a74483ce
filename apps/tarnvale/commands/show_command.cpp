/*
 * Registers and runs `tarnvale show`, which decodes one surface and prints its survey row as JSON.
 * The steps run in order: parse the DID, load the overrides and the model, load the archives and
 * decode. Then come the model opinions, then the overrides and what they teach, then, with a cell
 * archive, the world counts. The optional PNG and map are written only after the JSON is printed.
 */
#include "commands/show_command.hpp"

#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "tarnvale/workbench/model/model_opinions.hpp"
#include "tarnvale/workbench/overrides/apply_overrides.hpp"
#include "tarnvale/workbench/runtime/progress_line.hpp"
#include "tarnvale/workbench/survey/survey_rows.hpp"
#include "tarnvale/workbench/archive/archive_role.hpp"
#include "overrides/overrides_option.hpp"
#include "tarnvale/workbench/output/png_encode.hpp"
#include "commands/shared_options.hpp"
#include "tarnvale/workbench/archive/surface_did.hpp"
#include "tarnvale/workbench/survey/survey_row.hpp"
#include "tarnvale/workbench/survey/survey_table.hpp"
#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/surface_decode.hpp"
#include "world/world_map.hpp"
#include "tarnvale/workbench/world/world_uses.hpp"

namespace tarnvale::workbench {

using tools::RunResult;

CLI::App* add_show_command(CLI::App& app, ShowOptions& options) {
  CLI::App* command = app.add_subcommand("show", "Print one surface's survey row as JSON; optionally write its image as PNG");
  command->add_option("--did", options.did, "Surface DID (hex). Required")->type_name("DID")->required();
  add_portal_dat_option(*command, options.portal_dat);
  command->add_option("--png", options.png, "Write the full-size decoded image here as an RGBA PNG")->type_name("PATH");
  add_overrides_option(*command, options.overrides);
  CLI::Option* cell = command->add_option(
      "--cell-dat", options.cell_dat,
      "Also count the polygon references over all landblocks of this cell DAT: adds refs and landblocks to the row");
  cell->type_name("CELL_DAT");
  // needs(cell) makes the parser reject --map without --cell-dat, which is why counts is set
  // whenever the map is written.
  command->add_option("--map", options.map, "Write the surface's references per landblock here as a world map PNG")
      ->type_name("FILE.png")
      ->needs(cell);
  add_jobs_option(*command, options.jobs, "Landblocks counted at once (with --overrides, also surfaces decoded at once)");
  add_model_options(*command, options.model);
  return command;
}

namespace {

// The surface's references per landblock, from one count of the whole world.
RunResult<WorldCounts> count_surface(const DatDatabase& portal, const DatDatabase& cell, std::uint32_t did,
                                     unsigned jobs, std::ostream& err) {
  // Counts the references of every surface over the whole world, then picks out this did's count
  // for each landblock the cell archive holds.
  const WorldUses world = TRY(count_world_uses(portal, cell, jobs, err));
  return world_counts(held_landblocks(cell), world.landblocks, did);
}

// What the table's decisions teach about the surface needs its look-alikes,
// so every surface is surveyed (without thumbnails) to find them.
RunResult<void> learn_for(SurveyRow& row, const DatDatabase& portal, const OverrideTable& table,
                          const MaterialModel* model, unsigned jobs, std::ostream& err) {
  // No cell archive and no baseline: the survey covers only portal surfaces, all of them, because
  // the likeness needs the other surfaces to compare with.
  const SurveyInputs inputs{.portal = portal, .cell = nullptr, .table = &table, .baseline = nullptr, .model = model};
  const SurveyResult survey = TRY(survey_rows(inputs, jobs, nullptr, err, ProgressLine::stderr_is_terminal()));
  // A binary search that relies on the survey rows being sorted by did. If the surface is not
  // found, the row keeps its own likeness and learned values.
  const auto surveyed = std::ranges::lower_bound(survey.rows, row.did, {}, &SurveyRow::did);
  if (surveyed != survey.rows.end() && surveyed->did == row.did) {
    row.likeness = surveyed->likeness;
    row.learned = surveyed->learned;
  }
  return {};
}

// Sums the references and counts the landblocks with at least one; refs {0, 4, 1} give 5 refs over
// 2 landblocks.
SurfaceUse use_of(const WorldCounts& counts) {
  SurfaceUse use;
  for (std::uint64_t refs : counts.refs) {
    use.refs += refs;
    use.landblocks += refs > 0;
  }
  return use;
}

}  // namespace

RunResult<void> run_show(const ShowOptions& options, std::ostream& out, std::ostream& err) {
  const std::uint32_t did = TRY(parse_surface_did(options.did));
  std::optional<OverrideTable> table;
  // The overrides are loaded before the archives, so a bad table fails before any archive is
  // opened.
  if (options.overrides) table = TRY(load_overrides(*options.overrides, err));
  const ChosenModel model = TRY(ChosenModel::from(options.model));
  // cell_dat is optional, and the cell archive is present only when it was given.
  const Archives archives = TRY(load_archives(options.portal_dat, options.cell_dat, options.jobs, err));
  const DatDatabase& portal = archives.portal;
  const std::optional<DatDatabase>& cell = archives.cell;
  const DecodedSurface decoded = TRY(decode_surface(portal, did));

  SurveyRow row = survey_row(did, decoded);
  // The model's opinions are attached to a one-row span with one worker.
  if (model.get()) attach_model_opinions(std::span(&row, 1), *model.get(), 1);
  if (table) {
    // The table's decisions are applied first. learn_for then copies the likeness and learned
    // values from a survey of the whole archive.
    apply_overrides(std::span(&row, 1), *table);
    (void)TRY(learn_for(row, portal, *table, model.get(), options.jobs, err));
  }
  std::optional<WorldCounts> counts;
  if (cell) {
    counts = TRY(count_surface(portal, *cell, did, options.jobs, err));
    row.use = use_of(*counts);
  }
  // The JSON carries use only when a cell archive was given, and carries overrides and likeness
  // only when a table was given.
  const Json object =
      json_object(row, {.use = cell.has_value(), .overrides = table.has_value(), .likeness = table.has_value()});
  // Indented by 2 without escaping non-ASCII; invalid UTF-8 is replaced rather than making dump
  // throw.
  fmt::print(out, "{}\n", object.dump(2, ' ', false, Json::error_handler_t::replace));
  out.flush();

  // The image is written after the JSON; a PNG failure returns an error after the JSON is already
  // on out.
  if (options.png) {
    (void)TRY(write_png(*options.png, decoded.pixels, decoded.width, decoded.height));
    fmt::print(err, "Wrote PNG: {}\n", options.png->string());
  }
  if (options.map) {
    (void)TRY(write_world_map(*options.map, *counts));
    fmt::print(err, "Wrote map: {}, {}\n", options.map->string(), largest_count_text(largest_count(*counts)));
  }
  return {};
}

}  // namespace tarnvale::workbench
