#pragma once

#include <string>
#include <vector>

#include "tarnvale/common/read_error.hpp"

namespace tarnvale::testing {

// The context frames of a reader error, innermost first, as plain messages.
inline std::vector<std::string> frame_messages(const ReadError& error) {
  std::vector<std::string> messages;
  for (const auto& frame : error.frames()) messages.push_back(frame.message);
  return messages;
}

}  // namespace tarnvale::testing
