#pragma once

#include <cstdint>
#include <iosfwd>

#include "cli.hpp"
#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/dat/dat_database.hpp"

namespace surface_dump {

// The --sample-uses stage: opens the cell archive, counts the surface
// references of the landblock and prints the count for one surface.
tarnvale::tools::RunResult<void> scan_stage(const Cli& cli, const tarnvale::DatDatabase& portal, std::uint32_t did,
                                            std::uint16_t landblock, std::ostream& out, std::ostream& err);

}  // namespace surface_dump
