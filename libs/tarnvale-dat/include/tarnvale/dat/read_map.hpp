#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// Reads count (key, value) entries into a hash map; a key met again keeps
// the later value, so the map may end up smaller than count. Room is
// reserved only for what the remaining bytes can hold (min_entry_size bytes
// per entry), so a damaged count cannot cause a huge allocation.
template <class ReadKey, class ReadValue>
auto read_map(ByteCursor& cursor, std::uint64_t count, std::size_t min_entry_size, ReadKey&& read_key,
              ReadValue&& read_value)
    -> ReadResult<std::unordered_map<typename decltype(read_key(cursor))::value_type,
                                     typename decltype(read_value(cursor))::value_type>> {
  std::unordered_map<typename decltype(read_key(cursor))::value_type,
                     typename decltype(read_value(cursor))::value_type>
      map;
  map.reserve(cursor.bounded_capacity(count, min_entry_size));
  for (std::uint64_t i = 0; i < count; ++i) {
    auto key = read_key(cursor);
    if (!key) return std::unexpected(std::move(key).error());
    auto value = read_value(cursor);
    if (!value) return std::unexpected(std::move(value).error());
    map.insert_or_assign(std::move(*key), std::move(*value));
  }
  return map;
}

}  // namespace tarnvale
