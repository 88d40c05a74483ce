#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <string>

namespace tarnvale::workbench {

// One line on standard error that tells how a long job goes: items done of
// the total, the rate and the time left. It is drawn only on a terminal (a
// log or a pipe gets nothing of it), redrawn at most ten times a second, and
// erased when the job ends so that the summary starts on a clean line.
// advance() may be called from any worker thread.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool enabled, std::string unit, std::size_t total);
  ~ProgressLine() { finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void advance();
  void finish();

  // Whether standard error is a terminal, where a progress line belongs.
  static bool stderr_is_terminal();

 private:
  using Clock = std::chrono::steady_clock;
  void draw(std::size_t done);

  std::ostream& err_;
  const bool enabled_;
  const std::string unit_;
  const std::size_t total_;
  const Clock::time_point started_ = Clock::now();
  std::atomic<std::size_t> done_{0};
  std::mutex draw_mutex_;
  Clock::time_point last_draw_{};
  bool drawn_ = false;
};

}  // namespace tarnvale::workbench
