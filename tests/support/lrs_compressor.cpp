/*
 * Compresses a byte span greedily into a u32 length followed by groups of up to eight tokens, each
 * group led by a flag byte whose bits, most significant first, mark which tokens are
 * back-references. heads holds the latest position for each two-byte key, and prev links every
 * position to the earlier one with the same key, so find_match walks newest to oldest. Each
 * consumed byte, literal or inside a match, is added to the chain after the search.
 */
#include "lrs_compressor.hpp"

#include <algorithm>
#include <array>

#include "byte_writer.hpp"

namespace tarnvale::testing {

namespace {

// The distance must fit in 12 bits: its low 8 bits fill the token's first byte and its high 4 bits
// the upper nibble of the second.
constexpr std::size_t kMaxDistance = 4095;
constexpr std::size_t kMinMatch = 2;
// Length minus kMinMatch goes in the low nibble, 0 to 15, so 17 is the longest match.
constexpr std::size_t kMaxMatch = 17;

struct Match {
  std::size_t distance = 0;
  std::size_t length = 0;
};

// Longest match for position i, searching back through a hash chain of
// earlier positions with the same two leading bytes.
Match find_match(std::span<const std::uint8_t> data, std::size_t i, const std::vector<std::int64_t>& prev,
                 std::int64_t head) {
  Match best;
  // At most 64 chain entries are compared per position, which bounds the time on repetitive input.
  int tries = 64;
  for (std::int64_t j = head; j >= 0 && tries-- > 0; j = prev[static_cast<std::size_t>(j)]) {
    const std::size_t distance = i - static_cast<std::size_t>(j);
    // Chains run from newer to older positions, so once one is too far away every later one is
    // too.
    if (distance > kMaxDistance) break;
    std::size_t length = 0;
    // The limit stops the compare at the end of data; the source may run past i into bytes the
    // match itself covers, as with j = i - 1 in a run of one repeated byte.
    const std::size_t limit = std::min(kMaxMatch, data.size() - i);
    while (length < limit && data[static_cast<std::size_t>(j) + length] == data[i + length]) ++length;
    if (length > best.length) best = {distance, length};
    if (length == kMaxMatch) break;
  }
  return best;
}

}  // namespace

std::vector<std::uint8_t> compress_lrs(std::span<const std::uint8_t> data) {
  ByteWriter out;
  out.u32(static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> bytes = out.take();

  // One slot per two-byte key, 65536 in all; -1 means no earlier position has that key.
  std::array<std::int64_t, 65536> heads;
  heads.fill(-1);
  std::vector<std::int64_t> prev(data.size(), -1);
  auto key = [&](std::size_t i) { return (std::size_t{data[i]} << 8) | data[i + 1]; };
  auto remember = [&](std::size_t i) {
    // The last byte has no second byte to form a key, so it is never chained.
    if (i + 1 >= data.size()) return;
    prev[i] = heads[key(i)];
    heads[key(i)] = static_cast<std::int64_t>(i);
  };

  std::size_t flag_at = 0;
  // Starting at 8 forces a fresh flag byte before the first token.
  int token = 8;
  std::size_t i = 0;
  while (i < data.size()) {
    if (token == 8) {
      flag_at = bytes.size();
      bytes.push_back(0);
      token = 0;
    }
    Match m;
    // There is no search at position 0, which has nothing earlier, or at the last byte, which has
    // no key.
    if (i + 1 < data.size() && i > 0) m = find_match(data, i, prev, heads[key(i)]);
    if (m.length >= kMinMatch) {
      bytes[flag_at] |= static_cast<std::uint8_t>(0x80 >> token);
      bytes.push_back(static_cast<std::uint8_t>(m.distance & 0xFF));
      // For distance 300 (0x12C) and length 5, the bytes are 0x2C and 0x13.
      bytes.push_back(static_cast<std::uint8_t>(((m.distance >> 8) << 4) | (m.length - kMinMatch)));
      // These positions are chained only after the search, so the search never offers i itself as
      // a candidate.
      for (std::size_t k = 0; k < m.length; ++k) remember(i + k);
      i += m.length;
    } else {
      bytes.push_back(data[i]);
      remember(i);
      ++i;
    }
    ++token;
  }
  return bytes;
}

}  // namespace tarnvale::testing
