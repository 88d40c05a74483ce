#pragma once

#include <iosfwd>

#include "cli.hpp"
#include "tarnvale/tools/run_error.hpp"

namespace surface_dump {

// The run after the command line: hexadecimal values, the portal archive,
// then the stages in order. Report lines go to out, progress lines to err.
tarnvale::tools::RunResult<void> run(const Cli& cli, std::ostream& out, std::ostream& err);

}  // namespace surface_dump
