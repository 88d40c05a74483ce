#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvale {

// One enclosing field that was being read when a record reader failed.
struct ContextFrame {
  std::string message;  // "While parsing field 'F' in R"
  std::source_location location;
};

// The error of every binary record reader: an underlying failure plus the
// fields that were being read, innermost first.
class ReadError {
 public:
  enum class Kind {
    UnexpectedEof,   // a fixed-width field runs past the end of the data
    NotEnoughBytes,  // a counted byte run is longer than the remaining data
    Io,              // an operating-system failure while reading a file
    Custom,          // a reader's own message
  };

  static ReadError unexpected_eof();
  static ReadError not_enough_bytes();
  static ReadError io(std::string message);
  static ReadError custom(std::string message, std::uint64_t position);

  Kind kind() const { return kind_; }
  // Text of the underlying failure alone, without frames.
  const std::string& failure() const { return failure_; }
  // Stream position recorded by custom failures.
  std::optional<std::uint64_t> position() const { return position_; }
  const std::vector<ContextFrame>& frames() const { return frames_; }
  const std::optional<std::string>& rewind_failure() const { return rewind_failure_; }

  // Adds the next enclosing frame (frames are added innermost first).
  ReadError& add_frame(std::string message, std::source_location location);
  ReadError& add_field_frame(std::string_view field, std::string_view record,
                             std::source_location location);
  // Puts another underlying failure in place of this one, keeping the
  // frames: a file-backed reader whose read failed in the operating system
  // reports that failure at the field it was reading.
  ReadError& replace_failure(ReadError underlying);
  // A file-backed reader that could not restore its position after this
  // failure records that second failure here.
  ReadError& set_rewind_failure(std::string message);

  // The printed form: the bare failure without frames, else the backtrace block.
  std::string text() const;
  // The failure followed by the frame messages, innermost first, all joined
  // by ": " on one line (no source positions).
  std::string one_line() const;

 private:
  ReadError(Kind kind, std::string failure) : kind_(kind), failure_(std::move(failure)) {}

  Kind kind_;
  std::string failure_;
  std::optional<std::uint64_t> position_;
  std::vector<ContextFrame> frames_;
  std::optional<std::string> rewind_failure_;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;

}  // namespace tarnvale
