#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarnvale::testing {

// Appends little-endian values to a byte buffer; the record builders of the
// tests write their fixtures field by field with it.
class ByteWriter {
 public:
  template <class T>
    requires std::is_arithmetic_v<T>
  ByteWriter& put(T value) {
    const auto at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
    return *this;
  }
  ByteWriter& u8(std::uint8_t v) { return put(v); }
  ByteWriter& u16(std::uint16_t v) { return put(v); }
  ByteWriter& i16(std::int16_t v) { return put(v); }
  ByteWriter& u32(std::uint32_t v) { return put(v); }
  ByteWriter& i32(std::int32_t v) { return put(v); }
  ByteWriter& f32(float v) { return put(v); }
  ByteWriter& bytes(std::span<const std::uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  ByteWriter& bytes(std::initializer_list<std::uint8_t> data) { return bytes(std::span(data.begin(), data.size())); }
  // Four ASCII letters stored as a u32 whose most significant byte is the
  // first letter (so they appear reversed on disk).
  ByteWriter& tag(std::string_view letters) {
    std::uint32_t v = 0;
    for (char c : letters) v = (v << 8) | static_cast<std::uint8_t>(c);
    return u32(v);
  }

  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& data() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Overwrites a little-endian u32 inside a buffer (for damaging fixtures).
inline void patch_u32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
}

inline std::uint32_t peek_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

}  // namespace tarnvale::testing
