/*
 * Builds CSV lines: fields are joined by commas and each line ends with a newline.
 */
#include "tarnvale/workbench/output/csv.hpp"

namespace tarnvale::workbench {

namespace {

void append_field(std::string& line, std::string_view field) {
  // A field holding a comma, quote or line break is quoted with its quotes doubled, so a"b becomes
  // "a""b".
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    line += field;
    return;
  }
  line += '"';
  for (char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace

std::string csv_line(std::span<const std::string> fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    append_field(line, fields[i]);
  }
  line += '\n';
  return line;
}

}  // namespace tarnvale::workbench
