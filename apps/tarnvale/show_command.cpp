#include "show_command.hpp"

#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "apply_overrides.hpp"
#include "load_archive.hpp"
#include "overrides_option.hpp"
#include "parse_hex.hpp"
#include "png_encode.hpp"
#include "shared_options.hpp"
#include "survey_row.hpp"
#include "survey_table.hpp"
#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/surface_decode.hpp"

namespace tarnvale::workbench {

using tools::RunResult;

CLI::App* add_show_command(CLI::App& app, ShowOptions& options) {
  CLI::App* command = app.add_subcommand("show", "Print one surface's survey row as JSON; optionally write its image as PNG");
  command->add_option("--did", options.did, "Surface DID (hex). Required")->type_name("DID")->required();
  add_portal_dat_option(*command, options.portal_dat);
  command->add_option("--png", options.png, "Write the full-size decoded image here as an RGBA PNG")->type_name("PATH");
  add_overrides_option(*command, options.overrides);
  return command;
}

RunResult<void> run_show(const ShowOptions& options, std::ostream& out, std::ostream& err) {
  const std::uint32_t did = TRY(tools::parse_hex(options.did));
  std::optional<OverrideTable> table;
  if (options.overrides) table = TRY(load_overrides(*options.overrides, err));
  const DatDatabase portal = TRY(tools::load_archive("portal dat", options.portal_dat, err));
  const DecodedSurface decoded = TRY(decode_surface(portal, did));
  SurveyRow row = survey_row(did, decoded);
  if (table) apply_overrides(std::span(&row, 1), *table);
  const Json object = json_object(row, {.overrides = table.has_value()});
  fmt::print(out, "{}\n", object.dump(2, ' ', false, Json::error_handler_t::replace));
  out.flush();
  if (!options.png) return {};

  (void)TRY(write_png(*options.png, decoded.pixels, decoded.width, decoded.height));
  fmt::print(err, "Wrote PNG: {}\n", options.png->string());
  return {};
}

}  // namespace tarnvale::workbench
