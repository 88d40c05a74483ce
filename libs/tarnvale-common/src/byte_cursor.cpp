/*
 * Copies a counted byte run out of the buffer; too few remaining bytes fails without moving the
 * position.
 */
#include "tarnvale/common/byte_cursor.hpp"

namespace tarnvale {

ReadResult<std::vector<std::uint8_t>> ByteCursor::read_bytes(std::size_t count) {
  if (remaining() < count) return std::unexpected(ReadError::not_enough_bytes());
  const auto* begin = data_.data() + position_;
  position_ += count;
  return std::vector<std::uint8_t>(begin, begin + count);
}

}  // namespace tarnvale
