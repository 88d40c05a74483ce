/*
 * Reads signed 32-bit counts and the u32 lists they prefix. A negative count is refused with an
 * error at the cursor's position before any size is derived from it.
 */
#include "counted_list.hpp"

#include <fmt/format.h>

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

ReadResult<std::size_t> non_negative_count(std::int32_t count, const ByteCursor& cursor) {
  if (count < 0) {
    return std::unexpected(ReadError::custom(fmt::format("count {} out of range of usize", count), cursor.position()));
  }
  return static_cast<std::size_t>(count);
}

ReadResult<std::vector<std::uint32_t>> read_counted_u32_list(ByteCursor& cursor) {
  const std::int32_t stored = TRY(cursor.read<std::int32_t>());
  // A stored -1 fails here instead of becoming a count near SIZE_MAX.
  const std::size_t count = TRY(non_negative_count(stored, cursor));
  return read_list(cursor, count, sizeof(std::uint32_t), read_num<std::uint32_t>);
}

}  // namespace tarnvale
