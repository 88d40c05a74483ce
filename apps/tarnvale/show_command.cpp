/*
 * Implements the `show` subcommand: it registers the options, then at run time parses the DID,
 * opens the portal archive and decodes that one surface. It prints the survey row as indented JSON
 * on `out` and, only when `--png` was given, writes the decoded pixels at full size and reports
 * the path on `err`. Every step goes through TRY, so the first failure returns its error and the
 * later steps never run.
 */
#include "show_command.hpp"

#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "archive_role.hpp"
#include "png_encode.hpp"
#include "shared_options.hpp"
#include "surface_did.hpp"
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
  return command;
}

RunResult<void> run_show(const ShowOptions& options, std::ostream& out, std::ostream& err) {
  const std::uint32_t did = TRY(parse_surface_did(options.did));
  const DatDatabase portal = TRY(load_portal_archive(options.portal_dat, err));
  // A decode failure ends the command here with its error, so `show` prints no row for a surface
  // that cannot be decoded.
  const DecodedSurface decoded = TRY(decode_surface(portal, did));
  // The dump indents by two spaces, and the replace handler substitutes invalid UTF-8 instead of
  // throwing.
  fmt::print(out, "{}\n", json_object(survey_row(did, decoded), false).dump(2, ' ', false, Json::error_handler_t::replace));
  // Flushing puts the JSON out before the PNG write, which can be slow or fail, and before
  // anything else reaches `err`.
  out.flush();
  if (!options.png) return {};

  (void)TRY(write_png(*options.png, decoded.pixels, decoded.width, decoded.height));
  fmt::print(err, "Wrote PNG: {}\n", options.png->string());
  return {};
}

}  // namespace tarnvale::workbench
