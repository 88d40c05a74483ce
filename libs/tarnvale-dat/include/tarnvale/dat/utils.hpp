#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnvale {

// Decodes a compressed archive payload: a u32 decompressed size, then a
// token stream where each flag byte announces eight tokens (most significant
// bit first; 0 a literal byte, 1 a two-byte back-reference with a 12-bit
// distance and a 4-bit length - 2). Never fails: a stream that ends early,
// a zero distance or a cut-off token end decoding, and the bytes produced so
// far are returned.
std::vector<std::uint8_t> decompress_lrs(std::span<const std::uint8_t> bytes);
// The same into out, replacing what it held and reusing its storage; out
// must not be where bytes lie.
void decompress_lrs(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);

}  // namespace tarnvale
