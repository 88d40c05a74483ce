#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvale {

// One record of RFC 4180 text as it stands in the file. A quoted field may
// hold line breaks, so a record can span several physical lines.
struct CsvRecord {
  std::size_t line = 0;           // 1-based number of its first physical line
  std::string_view text;          // without its line ending
  std::string_view ending;        // "\n", "\r\n", or "" at the end of the text
  std::vector<std::string> fields;  // unquoted
  std::string_view problem;       // the first thing that breaks the quoting rules; empty when none
};

// Reads text record by record or, where the caller decides that a line is
// not a record (a comment), physical line by physical line. Records end at a
// line feed outside quotes, optionally preceded by a carriage return.
class CsvRecordReader {
 public:
  explicit CsvRecordReader(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ >= text_.size(); }

  // The 1-based number of the physical line at the current position.
  std::size_t line() const { return line_; }

  // The physical line at the current position, without its line ending.
  std::string_view peek_line() const;

  // The physical line at the current position, taken as it stands: no
  // fields, no quoting rules.
  CsvRecord take_line();

  // The record at the current position, with its fields.
  CsvRecord take_record();

 private:
  CsvRecord finish(std::size_t start, std::size_t end, std::size_t first_line);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

}  // namespace tarnvale
