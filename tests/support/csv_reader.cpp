/*
 * Splits CSV text into records in a single pass, with one flag for whether the scanner is inside
 * quotes; commas and line feeds inside quotes stay in the field. A carriage return is kept as an
 * ordinary field character.
 */
#include "csv_reader.hpp"

namespace tarnvale::testing {

std::vector<std::vector<std::string>> read_csv(std::string_view text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one literal quote, so "a""b" gives a"b; a lone
      // quote ends the quoting.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
    } else {
      field += c;
    }
  }
  // Text without a final line feed still yields its last record; empty text, or text ending in a
  // line feed, adds nothing more.
  if (!field.empty() || !record.empty()) {
    record.push_back(std::move(field));
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace tarnvale::testing
