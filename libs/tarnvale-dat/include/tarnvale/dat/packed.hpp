#pragma once

#include <cstdint>
#include <vector>

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// A packed unsigned integer of 1, 2 or 4 bytes, chosen by the top bits of
// the first byte: below 0x80 the byte itself; 10xxxxxx then one byte for a
// 14-bit value stored high byte first; 11xxxxxx then one byte and a
// little-endian 16-bit word for a 30-bit value (bits 29-16 high byte first,
// bits 15-0 as the word). Running out of bytes is the bare end-of-data error.
ReadResult<std::uint32_t> read_compressed_u32(ByteCursor& cursor);

// A packed count followed by that many little-endian u32 values.
ReadResult<std::vector<std::uint32_t>> read_smart_vec(ByteCursor& cursor);

}  // namespace tarnvale
