#pragma once

#include <string>
#include <vector>

namespace tarnvale::testing {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// Runs a program with the given arguments (no shell), capturing standard
// output and standard error.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args);

}  // namespace tarnvale::testing
