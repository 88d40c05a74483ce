/*
 * Parses the command line and exits with its status on help or usage errors, then runs, flushing
 * standard output before any error is printed and returning 1.
 */
#include <iostream>

#include "cli.hpp"
#include "run.hpp"
#include "tarnvale/tools/run_error.hpp"

int main(int argc, char** argv) {
  auto cli = surface_dump::parse_command_line(argc, argv, std::cout, std::cerr);
  if (!cli) return cli.error();
  auto result = surface_dump::run(*cli, std::cout, std::cerr);
  std::cout.flush();
  if (!result) {
    std::cerr << tarnvale::tools::render_run_error(result.error());
    return 1;
  }
  return 0;
}
