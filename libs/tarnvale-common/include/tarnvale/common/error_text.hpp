#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// One message of an error chain: plain text, possibly ending in a reader
// error ("Binary read error: ", "Palette::unpack 0x...: "). The reader error
// stays structured so that the message can be written in full, with the
// backtrace block, or on one line, with the failure and the frame messages
// joined by ": ".
class ErrorText {
 public:
  ErrorText(std::string text) : prefix_(std::move(text)) {}  // NOLINT: implicit by design
  ErrorText(const char* text) : prefix_(text) {}            // NOLINT: implicit by design
  ErrorText(std::string prefix, ReadError reader) : prefix_(std::move(prefix)), reader_(std::move(reader)) {}
  explicit ErrorText(ReadError reader) : reader_(std::move(reader)) {}

  // The same message with text in front.
  ErrorText prefixed(std::string_view text) &&;

  // As printed for a person at a terminal: a reader error as its block.
  std::string full() const;
  // Without line feeds, for one cell of a table.
  std::string one_line() const;

 private:
  std::string prefix_;
  std::optional<ReadError> reader_;
};

}  // namespace tarnvale
