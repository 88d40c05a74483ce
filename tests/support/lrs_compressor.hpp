#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnvale::testing {

// A small greedy compressor for the archive's compressed payload format
// (u32 size, flag bytes announcing eight tokens MSB first, literals and
// 12-bit-distance back-references of 2 to 17 bytes). The decoder must
// round-trip its output.
std::vector<std::uint8_t> compress_lrs(std::span<const std::uint8_t> data);

}  // namespace tarnvale::testing
