/*
 * Renders an error chain for a terminal, lining up each cause's continuation lines under its first
 * line.
 */
#include "tarnvale/tools/run_error.hpp"

#include <fmt/format.h>

namespace tarnvale::tools {

namespace {

// Writes message with every line after the first indented.
std::string indent_continuation(const std::string& message, std::string_view indent) {
  std::string out;
  for (char c : message) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

}  // namespace

std::string render_run_error(const RunError& error) {
  const auto messages = error.messages();
  std::string out = "Error: " + messages.front() + "\n";
  const std::size_t causes = messages.size() - 1;
  if (causes == 0) return out;
  out += "\nCaused by:\n";
  if (causes == 1) {
    // A single cause is unnumbered and indented four spaces, and so are its continuation lines.
    out += "    " + indent_continuation(messages[1], "    ") + "\n";
    return out;
  }
  for (std::size_t i = 0; i < causes; ++i) {
    // {:>5} pads the index to five columns and ": " adds two, so continuation lines are indented
    // seven. Cause 0 prints as "    0: ".
    out += fmt::format("{:>5}: ", i) + indent_continuation(messages[i + 1], "       ") + "\n";
  }
  return out;
}

}  // namespace tarnvale::tools
