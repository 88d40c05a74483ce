#include "utf8.hpp"

#include <cstdint>
#include <optional>

namespace tarnvale {

namespace {

// A multi-byte sequence: its length, and the range its second byte must lie
// in. The narrow ranges after E0, ED, F0 and F4 exclude overlong forms,
// surrogates and code points above U+10FFFF.
struct Sequence {
  std::size_t length;
  std::uint8_t low, high;
};

std::optional<Sequence> sequence_after(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return Sequence{2, 0x80, 0xBF};
  if (lead == 0xE0) return Sequence{3, 0xA0, 0xBF};
  if (lead == 0xED) return Sequence{3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return Sequence{3, 0x80, 0xBF};
  if (lead == 0xF0) return Sequence{4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return Sequence{4, 0x80, 0xBF};
  if (lead == 0xF4) return Sequence{4, 0x80, 0x8F};
  return std::nullopt;
}

std::uint8_t byte_at(std::string_view text, std::size_t i) { return static_cast<std::uint8_t>(text[i]); }

}  // namespace

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (byte_at(text, i) < 0x80) {
      ++i;
      continue;
    }
    const std::optional<Sequence> sequence = sequence_after(byte_at(text, i));
    if (!sequence || text.size() - i < sequence->length) return false;
    const std::uint8_t second = byte_at(text, i + 1);
    if (second < sequence->low || second > sequence->high) return false;
    for (std::size_t k = 2; k < sequence->length; ++k) {
      if ((byte_at(text, i + k) & 0xC0) != 0x80) return false;
    }
    i += sequence->length;
  }
  return true;
}

}  // namespace tarnvale
