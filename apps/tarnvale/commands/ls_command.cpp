/*
 * Registers `tarnvale ls` and runs it: loads any archive and writes its listing as text or as JSON
 * Lines.
 */
#include "commands/ls_command.hpp"

#include <ostream>

#include "archive/archive_listing.hpp"
#include "tarnvale/tools/default_paths.hpp"
#include "tarnvale/tools/load_archive.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale::workbench {

CLI::App* add_ls_command(CLI::App& app, LsOptions& options) {
  // The default is set before the option binds, so capture_default_str can show it in the help and
  // it stays in place when --dat is absent.
  options.dat = tools::kDefaultPortalDat;
  CLI::App* command = app.add_subcommand(
      "ls", "List an archive's directory in identifier order: size, compression, offset and kind, then totals per "
            "top byte");
  command->add_option("--dat", options.dat, "Path to any DAT archive")->type_name("DAT")->capture_default_str();
  command->add_flag("--json", options.json, "Write JSON Lines: one object per entry, then one per top byte");
  return command;
}

tools::RunResult<void> run_ls(const LsOptions& options, std::ostream& out, std::ostream& err) {
  // Unlike the portal and cell loaders, this does no kind check, so any archive is accepted. A
  // load failure returns through TRY before anything is written to out.
  const DatDatabase archive = TRY(tools::load_archive("dat", options.dat, err));
  out << (options.json ? listing_jsonl(archive.entries()) : listing_text(archive.entries()));
  out.flush();
  return {};
}

}  // namespace tarnvale::workbench
