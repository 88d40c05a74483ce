#include "tarnvale/dat/hex_identifier.hpp"

namespace tarnvale {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::expected<std::uint32_t, std::string_view> parse_hex_identifier(std::string_view text) {
  while (text.starts_with("0x")) text.remove_prefix(2);
  while (text.starts_with("0X")) text.remove_prefix(2);

  if (text.empty()) return std::unexpected("cannot parse integer from empty string");
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty()) return std::unexpected("invalid digit found in string");
  }
  // Digits are taken in order and the first problem met decides the message,
  // so "123456789z" is too large rather than invalid.
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = hex_digit(c);
    if (digit < 0) return std::unexpected("invalid digit found in string");
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFu) return std::unexpected("number too large to fit in target type");
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace tarnvale
