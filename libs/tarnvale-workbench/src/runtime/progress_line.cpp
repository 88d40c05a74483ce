#include "tarnvale/workbench/runtime/progress_line.hpp"

#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>
#include <unistd.h>

namespace tarnvale::workbench {

namespace {

std::string duration_text(double seconds) {
  const auto s = static_cast<long long>(seconds + 0.5);
  if (s >= 3600) return fmt::format("{}h{:02}m", s / 3600, s / 60 % 60);
  if (s >= 60) return fmt::format("{}m{:02}s", s / 60, s % 60);
  return fmt::format("{}s", s);
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, bool enabled, std::string unit, std::size_t total)
    : err_(err), enabled_(enabled), unit_(std::move(unit)), total_(total) {}

bool ProgressLine::stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

void ProgressLine::advance() {
  const std::size_t done = ++done_;
  if (!enabled_) return;
  // Whoever finds the line due draws it; the others go straight on.
  std::unique_lock lock(draw_mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  const auto now = Clock::now();
  if (drawn_ && now - last_draw_ < std::chrono::milliseconds(100) && done != total_) return;
  last_draw_ = now;
  draw(done);
}

void ProgressLine::draw(std::size_t done) {
  const double elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
  // \r returns to the start of the line, \x1b[K clears what a longer line left.
  fmt::print(err_, "\r{}/{} {}", done, total_, unit_);
  // Items differ in cost, so a rate from the first moments says little.
  if (elapsed >= 1.0) {
    const double rate = static_cast<double>(done) / elapsed;
    fmt::print(err_, ", {:.0f}/s, {} left", rate, duration_text(static_cast<double>(total_ - done) / rate));
  }
  err_ << "\x1b[K";
  err_.flush();
  drawn_ = true;
}

void ProgressLine::finish() {
  const std::lock_guard lock(draw_mutex_);
  if (!drawn_) return;
  err_ << "\r\x1b[K";
  err_.flush();
  drawn_ = false;
}

}  // namespace tarnvale::workbench
