#pragma once

#include <expected>
#include <string>

#include "tarnvale/dat/error_chain.hpp"

namespace tarnvale::tools {

// A failed run: a chain of messages, outermost first. The tools create
// errors of one message, pass library errors on with their own chain, and
// put context phrases on top.
using RunError = ErrorChain;

template <class T>
using RunResult = std::expected<T, RunError>;

// The printed form on standard error: "Error: " and the outermost message,
// then, when there are causes, "Caused by:" with one line per cause
// (numbered from 0 when there are two or more), continuation lines indented.
std::string render_run_error(const RunError& error);

}  // namespace tarnvale::tools
