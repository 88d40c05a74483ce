/*
 * Builds reader errors from a failure kind and text, stacks field frames on them as enclosing
 * readers fail, and renders them either as a multi-line backtrace block or as one line. Frames are
 * appended innermost first, so frame 0 is the field that actually failed; both renderings walk
 * them in that order and append any rewind failure last.
 */
#include "tarnvale/common/read_error.hpp"

#include <fmt/format.h>

namespace tarnvale {

ReadError ReadError::unexpected_eof() { return {Kind::UnexpectedEof, "failed to fill whole buffer"}; }

ReadError ReadError::not_enough_bytes() { return {Kind::NotEnoughBytes, "not enough bytes in reader"}; }

ReadError ReadError::io(std::string message) { return {Kind::Io, std::move(message)}; }

ReadError ReadError::custom(std::string message, std::uint64_t position) {
  ReadError error{Kind::Custom, std::move(message)};
  error.position_ = position;
  return error;
}

ReadError& ReadError::add_frame(std::string message, std::source_location location) {
  frames_.push_back({std::move(message), location});
  return *this;
}

ReadError& ReadError::add_field_frame(std::string_view field, std::string_view record,
                                      std::source_location location) {
  return add_frame(fmt::format("While parsing field '{}' in {}", field, record), location);
}

// Frames and any rewind failure stay; only kind, text and position are taken from the underlying
// error.
ReadError& ReadError::replace_failure(ReadError underlying) {
  kind_ = underlying.kind_;
  failure_ = std::move(underlying.failure_);
  position_ = underlying.position_;
  return *this;
}

ReadError& ReadError::set_rewind_failure(std::string message) {
  rewind_failure_ = std::move(message);
  return *this;
}

namespace {

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The backtrace block: a banner, one numbered entry per frame (innermost
// first, the failure itself in entry 0), each with the field's source
// position, and a closing rule.
std::string backtrace(const std::string& failure, const std::vector<ContextFrame>& frames) {
  std::string out = "\n";
  out += " ╺" + repeat("━", 20) + "┅ Backtrace ┅" + repeat("━", 20) + "╸\n\n";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i == 0) {
      // Entry 0 carries the failure text itself, so the innermost frame's message drops to an
      // indented second line.
      out += fmt::format(" {}: Error: {}\n        {}\n", i, failure, frames[i].message);
    } else {
      out += fmt::format(" {}: {}\n", i, frames[i].message);
    }
    out += fmt::format("     at {}:{}\n", frames[i].location.file_name(), frames[i].location.line());
  }
  out += "\n ╺" + repeat("━", 53) + "╸\n";
  return out;
}

}  // namespace

std::string ReadError::text() const {
  // A frameless error prints as its bare failure text, with no banner.
  std::string out = frames_.empty() ? failure_ : backtrace(failure_, frames_);
  if (rewind_failure_) out += fmt::format("\nWhile rewinding after a failure: {}", *rewind_failure_);
  return out;
}

std::string ReadError::one_line() const {
  std::string out = failure_;
  // For example, running out inside Plane's normal gives "failed to fill whole buffer: While
  // parsing field 'x' in Vector3: While parsing field 'normal' in Plane".
  for (const auto& frame : frames_) out += ": " + frame.message;
  if (rewind_failure_) out += fmt::format(": While rewinding after a failure: {}", *rewind_failure_);
  return out;
}

}  // namespace tarnvale
