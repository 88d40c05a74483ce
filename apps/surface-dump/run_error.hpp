#pragma once

#include <expected>
#include <string>
#include <vector>

#include "tarnvale/common/read_error.hpp"
#include "tarnvale/dat/error.hpp"

namespace surface_dump {

// A failed run: a chain of messages, outermost first. The tool creates
// errors of one message, passes library errors on with their own chain, and
// puts context phrases on top.
class RunError {
 public:
  explicit RunError(std::string message) : messages_{std::move(message)} {}
  // A DatError keeps its message and its cause as the next link.
  explicit RunError(const tarnvale::DatError& error);
  explicit RunError(const tarnvale::ReadError& error) : messages_{error.text()} {}

  // The same chain with phrase as the new outermost message.
  RunError context(std::string phrase) &&;

  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

template <class T>
using RunResult = std::expected<T, RunError>;

// Wraps a library error in a run error with a context phrase on top.
template <class E>
RunError with_context(std::string phrase, const E& error) {
  return RunError(error).context(std::move(phrase));
}

// The printed form on standard error: "Error: " and the outermost message,
// then, when there are causes, "Caused by:" with one line per cause
// (numbered from 0 when there are two or more), continuation lines indented.
std::string render_run_error(const RunError& error);

}  // namespace surface_dump
