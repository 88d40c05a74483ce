#pragma once

#include <cstdint>
#include <string_view>

#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::tools {

// Reads a hexadecimal identifier from the command line by the library's rule
// (parse_hex_identifier); a failure is "parse hex" with the reason as cause.
RunResult<std::uint32_t> parse_hex(std::string_view text);

}  // namespace tarnvale::tools
