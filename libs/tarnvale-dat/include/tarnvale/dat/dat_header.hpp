#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tarnvale/common/byte_cursor.hpp"

namespace tarnvale {

// The archive header: 80 bytes at file offset 320. Only block_size and
// root_offset steer reading; the other fields are kept for callers.
struct DatHeader {
  static constexpr std::uint32_t kOffset = 320;
  static constexpr std::uint32_t kSize = 80;

  std::uint32_t magic = 0;
  std::uint32_t block_size = 0;  // bytes per block, including the 4-byte next pointer
  std::uint32_t file_size = 0;
  std::uint32_t dataset = 0;
  std::uint32_t subset = 0;
  std::uint32_t free_head = 0;
  std::uint32_t free_tail = 0;
  std::uint32_t free_count = 0;
  std::uint32_t root_offset = 0;  // first node of the directory tree; 0 for an empty directory
  std::uint32_t new_lru = 0;
  std::uint32_t old_lru = 0;
  std::uint32_t use_lru = 0;
  std::uint32_t master_map_id = 0;
  std::uint32_t engine_version = 0;
  std::uint32_t game_version = 0;
  std::vector<std::uint8_t> version_string;  // 16 raw bytes, not text
  std::uint32_t version_minor = 0;

  static ReadResult<DatHeader> read(ByteCursor& cursor);
};

}  // namespace tarnvale
