/*
 * Formats one diagnostic line in the form file:line: severity: message, ending in a newline.
 */
#include "tarnvale/workbench/overrides/diagnostic_line.hpp"

#include <fmt/format.h>

namespace tarnvale::workbench {

std::string diagnostic_line(const std::filesystem::path& file, std::size_t line, Severity severity,
                            std::string_view message) {
  const std::string_view word = severity == Severity::Error ? "error" : "warning";
  if (line == 0) return fmt::format("{}: {}: {}\n", file.string(), word, message);
  return fmt::format("{}:{}: {}: {}\n", file.string(), line, word, message);
}

}  // namespace tarnvale::workbench
