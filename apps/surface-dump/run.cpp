#include "run.hpp"

#include <ostream>

#include "tarnvale/tools/load_archive.hpp"
#include "tarnvale/tools/parse_hex.hpp"
#include "preview.hpp"
#include "report.hpp"
#include "scan_stage.hpp"
#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/surface_decode.hpp"

namespace surface_dump {

using tarnvale::tools::parse_hex;
using tarnvale::tools::RunResult;

RunResult<void> run(const Cli& cli, std::ostream& out, std::ostream& err) {
  const std::uint32_t did = TRY(parse_hex(cli.did));
  // Parsed on every run, so a bad value fails even when no scan is asked for.
  const auto landblock = static_cast<std::uint16_t>(TRY(parse_hex(cli.landblock)) & 0xFFFF);

  const tarnvale::DatDatabase portal = TRY(tarnvale::tools::load_archive("portal dat", cli.portal_dat, err));

  // The stages, in order: surface decoding, report, preview, landblock scan.
  {
    const tarnvale::DecodedSurface decoded = TRY(tarnvale::decode_surface(portal, did));
    print_report(out, did, decoded);
    (void)TRY(preview_stage(cli, did, decoded, out));
  }  // the pixels go here: the scan does not need them

  // Landblock scan: last, after the report and the preview are complete.
  if (cli.sample_uses) return scan_stage(cli, portal, did, landblock, out, err);
  return {};
}

}  // namespace surface_dump
