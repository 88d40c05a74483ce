#pragma once

// Counts and lengths inside records are stored as signed 32-bit numbers.

#include <cstdint>
#include <vector>

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// A stored count as a size. A negative count cannot describe any data; it is
// refused at the cursor's position instead of being widened into a huge one.
ReadResult<std::size_t> non_negative_count(std::int32_t count, const ByteCursor& cursor);

// A signed 32-bit count followed by that many u32 values. Storage is reserved
// only up to what the remaining bytes can hold.
ReadResult<std::vector<std::uint32_t>> read_counted_u32_list(ByteCursor& cursor);

}  // namespace tarnvale
