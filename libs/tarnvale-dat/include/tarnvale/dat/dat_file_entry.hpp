#pragma once

#include <cstdint>

#include "tarnvale/common/byte_cursor.hpp"

namespace tarnvale {

// One directory entry: where a file's block chain starts and how many bytes it holds.
struct DatFileEntry {
  static constexpr std::uint32_t kSize = 24;
  static constexpr std::uint32_t kCompressed = 0x1;  // bit of bit_flags

  std::uint32_t bit_flags = 0;
  std::uint32_t id = 0;
  std::uint32_t offset = 0;  // first block of the chain
  std::uint32_t size = 0;    // bytes stored in the chain (compressed size when flagged)
  std::uint32_t timestamp = 0;
  std::uint32_t version = 0;

  bool compressed() const { return (bit_flags & kCompressed) != 0; }

  static ReadResult<DatFileEntry> read(ByteCursor& cursor);
};

}  // namespace tarnvale
