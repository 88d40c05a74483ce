#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tarnvale::testing {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// Runs a program with the given arguments (no shell), capturing standard
// output and standard error.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args);

// A program started in the background, for a test that acts on it while it
// runs (sends it a signal, say); its standard output and error go to files.
// A process still running when the object goes away is killed.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& out, const std::filesystem::path& err);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  void signal(int signal) const;
  // Waits for the end: the exit status, or -1 when a signal ended it.
  int wait();

 private:
  pid_t pid_ = -1;
};

}  // namespace tarnvale::testing
