/*
 * Decodes variable-length unsigned integers and count-prefixed lists of 32-bit values from a
 * ByteCursor, passing any read error on through TRY.
 */
#include "tarnvale/dat/packed.hpp"

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

ReadResult<std::uint32_t> read_compressed_u32(ByteCursor& cursor) {
  const std::uint32_t b0 = TRY(cursor.read<std::uint8_t>());
  if (b0 < 0x80) return b0;
  const std::uint32_t b1 = TRY(cursor.read<std::uint8_t>());
  // In the two-byte form, 0x81 0x02 gives (0x01 << 8) | 0x02 = 0x102.
  if ((b0 & 0x40) == 0) return ((b0 & 0x3F) << 8) | b1;
  // In the four-byte form the top two bits of b0 are dropped, so the largest value is 0x3FFFFFFF.
  const std::uint32_t low_word = TRY(cursor.read<std::uint16_t>());
  return ((b0 & 0x3F) << 24) | (b1 << 16) | low_word;
}

ReadResult<std::vector<std::uint32_t>> read_smart_vec(ByteCursor& cursor) {
  // The count is read in the same compressed form.
  const std::uint32_t count = TRY(read_compressed_u32(cursor));
  return read_list(cursor, count, sizeof(std::uint32_t), read_num<std::uint32_t>);
}

}  // namespace tarnvale
