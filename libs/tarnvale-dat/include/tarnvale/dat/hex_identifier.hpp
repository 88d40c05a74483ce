#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

namespace tarnvale {

// Reads an identifier written in hexadecimal, as the tools' --did takes it
// and as the override table holds it: every leading "0x" is removed, then
// every leading "0X", and the rest is an unsigned 32-bit number in base 16
// (one leading "+" allowed). The failure is the reason, one of "cannot parse
// integer from empty string", "invalid digit found in string" and "number
// too large to fit in target type".
std::expected<std::uint32_t, std::string_view> parse_hex_identifier(std::string_view text);

}  // namespace tarnvale
