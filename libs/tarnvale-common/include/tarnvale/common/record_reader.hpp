#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>
#include <utility>
#include <vector>

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// Reads the fields of one named record from a cursor. Each call reads one
// field and, when it fails, adds the frame "While parsing field 'F' in R"
// with the caller's source position, so a record reader reads like its
// field table:
//
//   RecordReader r(cursor, "Surface");
//   s.surface_type = TRY(r.u32("surface_type"));
class RecordReader {
 public:
  using Location = std::source_location;

  RecordReader(ByteCursor& cursor, std::string_view record) : cursor_(cursor), record_(record) {}

  ByteCursor& cursor() { return cursor_; }

  template <class T>
  ReadResult<T> num(std::string_view field, Location loc = Location::current()) {
    return framed(cursor_.read<T>(), field, loc);
  }
  ReadResult<std::uint8_t> u8(std::string_view f, Location l = Location::current()) { return num<std::uint8_t>(f, l); }
  ReadResult<std::uint16_t> u16(std::string_view f, Location l = Location::current()) { return num<std::uint16_t>(f, l); }
  ReadResult<std::int16_t> i16(std::string_view f, Location l = Location::current()) { return num<std::int16_t>(f, l); }
  ReadResult<std::uint32_t> u32(std::string_view f, Location l = Location::current()) { return num<std::uint32_t>(f, l); }
  ReadResult<std::int32_t> i32(std::string_view f, Location l = Location::current()) { return num<std::int32_t>(f, l); }
  ReadResult<float> f32(std::string_view f, Location l = Location::current()) { return num<float>(f, l); }

  ReadResult<std::vector<std::uint8_t>> bytes(std::string_view field, std::size_t count,
                                              Location loc = Location::current()) {
    return framed(cursor_.read_bytes(count), field, loc);
  }

  // A composite field: read(cursor) is another reader (a nested record, a
  // list); its error gets this field's frame outside its own.
  template <class Read>
  auto field(std::string_view field, Read&& read, Location loc = Location::current())
      -> decltype(read(std::declval<ByteCursor&>())) {
    return framed(read(cursor_), field, loc);
  }

 private:
  template <class T>
  ReadResult<T> framed(ReadResult<T> result, std::string_view field, Location loc) {
    if (!result) result.error().add_field_frame(field, record_, loc);
    return result;
  }

  ByteCursor& cursor_;
  std::string_view record_;
};

// Reads count elements with read_one(cursor). Storage grows as elements are
// read and is reserved only up to what the remaining bytes can hold
// (min_element_size bytes each), so a damaged count ends in the end-of-data
// failure instead of an allocation failure.
template <class Read>
auto read_list(ByteCursor& cursor, std::uint64_t count, std::size_t min_element_size, Read&& read_one)
    -> ReadResult<std::vector<typename decltype(read_one(cursor))::value_type>> {
  std::vector<typename decltype(read_one(cursor))::value_type> items;
  items.reserve(cursor.bounded_capacity(count, min_element_size));
  for (std::uint64_t i = 0; i < count; ++i) {
    auto item = read_one(cursor);
    if (!item) return std::unexpected(std::move(item).error());
    items.push_back(std::move(*item));
  }
  return items;
}

// The reader of one fixed-width number, for read_list.
template <class T>
ReadResult<T> read_num(ByteCursor& cursor) {
  return cursor.read<T>();
}

}  // namespace tarnvale
