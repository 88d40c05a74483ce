#pragma once

#include <cstdint>
#include <string_view>

#include "run_error.hpp"

namespace tarnvale::tools {

// Reads a hexadecimal identifier: every leading "0x" is removed, then every
// leading "0X", and the rest is an unsigned 32-bit number in base 16 (one
// leading "+" allowed). Failures are "parse hex" with the number reader's
// message as cause.
RunResult<std::uint32_t> parse_hex(std::string_view text);

}  // namespace tarnvale::tools
