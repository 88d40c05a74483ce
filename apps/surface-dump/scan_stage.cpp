/*
 * The --sample-uses stage loads the cell archive, counts surface references in the landblock with
 * the library counter and prints how many of them name the given DID.
 */
#include "scan_stage.hpp"

#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "tarnvale/tools/load_archive.hpp"
#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/polygon_refs.hpp"

namespace surface_dump {

using tarnvale::DatDatabase;
using tarnvale::tools::RunResult;

RunResult<void> scan_stage(const Cli& cli, const DatDatabase& portal, std::uint32_t did, std::uint16_t landblock,
                           std::ostream& out, std::ostream& err) {
  // A load failure ends the run with that error before anything is printed on out.
  const DatDatabase cell = TRY(tarnvale::tools::load_archive("cell dat", cli.cell_dat, err));

  fmt::print(err, "Counting polygon refs in landblock 0x{:04X}…\n", landblock);
  err.flush();
  const auto counts = tarnvale::count_polygon_refs_in_landblock(portal, cell, landblock);
  const auto found = counts.find(did);
  // A surface absent from the map was never referenced, so it prints 0.
  const std::uint64_t n = found == counts.end() ? 0 : found->second;

  fmt::print(out, "--- Sample uses ---\n");
  fmt::print(out, "Polygons in LB 0x{:04X} referencing 0x{:08X}: {}\n", landblock, did, n);
  out.flush();
  return {};
}

}  // namespace surface_dump
