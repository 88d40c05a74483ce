#pragma once

#include <string>

namespace tarnvale {

// An operating-system I/O failure, kept as its message (the C library's text
// for errno) plus the errno value; 0 for the end-of-data failure.
struct IoError {
  int code = 0;
  std::string message;

  static IoError from_errno(int code);
  // A read that hit the end of the file before filling its buffer.
  static IoError unexpected_eof();
  bool is_unexpected_eof() const { return code == 0; }
};

}  // namespace tarnvale
