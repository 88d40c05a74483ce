/*
 * Parses the tool's arguments with CLI11 into a Cli. The archive and landblock defaults are filled
 * in before the options are declared, so capture_default_str shows them in the help. After CLI11
 * accepts the line, the DID and landblock strings are also checked as UTF-8. That failure is
 * thrown as a CLI11 validation error, so it takes the same exit path as any usage error. Help and
 * error text are printed by app.exit on out or err, and the caller receives only the status.
 */
#include "cli.hpp"

#include <ostream>
#include <string_view>

#include <CLI/CLI.hpp>

#include "tarnvale/tools/default_paths.hpp"

namespace surface_dump {

namespace {

using tarnvale::tools::kDefaultCellDat;
using tarnvale::tools::kDefaultPortalDat;
constexpr const char* kDefaultLandblock = "0xA9B4";

// Walks the text one sequence at a time and rejects truncated sequences, stray continuation bytes,
// overlong forms, surrogates and values above 0x10FFFF. For C3 A9 the lead keeps 0x03 and the
// continuation adds 0x29, giving 0xE9, which passes the 0x80 minimum; C0 80 decodes to 0 and is
// rejected as overlong.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    char32_t min;
    if (lead < 0x80) { ++i; continue; }
    if ((lead & 0xE0) == 0xC0) { extra = 1; min = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; min = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; min = 0x10000; }
    else return false;
    // The lead byte and all extra continuation bytes must lie inside the text.
    if (text.size() - i <= extra) return false;
    char32_t cp = lead & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cont & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::expected<Cli, int> parse_command_line(int argc, const char* const* argv, std::ostream& out,
                                           std::ostream& err) {
  const std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "surface-dump";
  CLI::App app("", program);
  app.failure_message(CLI::FailureMessage::help);

  Cli cli;
  std::string portal_dat = kDefaultPortalDat;
  std::string cell_dat = kDefaultCellDat;
  std::string preview;
  cli.landblock = kDefaultLandblock;

  app.add_option("--did", cli.did, "Surface DID (hex). Required")->type_name("DID")->required();
  app.add_option("--portal-dat", portal_dat, "Path to portal DAT")->type_name("PORTAL_DAT")->capture_default_str();
  app.add_option("--cell-dat", cell_dat, "Path to cell DAT (only needed when `--sample-uses` is set)")
      ->type_name("CELL_DAT")
      ->capture_default_str();
  app.add_option("--landblock", cli.landblock,
                 "Landblock to scan for `--sample-uses` polygon refs. Defaults to Brenholm LB 0xA9B4")
      ->type_name("LANDBLOCK")
      ->capture_default_str();
  app.add_flag("--sample-uses", cli.sample_uses,
               "Count polygon-references for this surface across the named landblock. Off by default "
               "(only does the local DID dump)");
  auto* preview_option = app.add_option(
      "--preview", preview,
      "Path to write a PPM preview of the decoded texture. If omitted, defaults to "
      "`/mnt/tessaly1/tmp/corvin-scratch/visual-fidelity/wave2-p15/dump_<did>.ppm`");
  preview_option->type_name("PREVIEW");
  app.add_flag("--no-preview", cli.no_preview, "Skip writing the preview file entirely");

  try {
    app.parse(argc, argv);
    for (const std::string* text : {&cli.did, &cli.landblock}) {
      if (!is_valid_utf8(*text)) throw CLI::ValidationError("invalid UTF-8 was detected in an option value");
    }
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e, out, err);
    // app.exit gives 0 for a help request; every other parse failure is reported to the caller as
    // 2.
    return std::unexpected(status == 0 ? 0 : 2);
  }

  cli.portal_dat = portal_dat;
  cli.cell_dat = cell_dat;
  if (preview_option->count() > 0) cli.preview = std::filesystem::path(preview);
  return cli;
}

}  // namespace surface_dump
