#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// A byte buffer with a current position. Every read is bounds-checked and
// little-endian; a failed read leaves the position unchanged.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> data, std::size_t position = 0)
      : data_(data), position_(position) {}

  std::span<const std::uint8_t> data() const { return data_; }
  std::size_t position() const { return position_; }
  std::size_t remaining() const {
    return position_ < data_.size() ? data_.size() - position_ : 0;
  }

  // A fixed-width number; too few bytes is the end-of-data failure.
  template <class T>
    requires std::is_arithmetic_v<T>
  ReadResult<T> read() {
    if (remaining() < sizeof(T)) return std::unexpected(ReadError::unexpected_eof());
    T value;
    std::memcpy(&value, data_.data() + position_, sizeof(T));
    static_assert(std::endian::native == std::endian::little,
                  "files are little-endian; a big-endian host needs byte swaps here");
    position_ += sizeof(T);
    return value;
  }

  // A counted byte run; a run longer than the data is "not enough bytes".
  ReadResult<std::vector<std::uint8_t>> read_bytes(std::size_t count);

  // Steps over bytes without reading them; fails like a fixed-width read.
  // (Inline: readers that step over most of a record call it per field.)
  ReadResult<void> skip(std::size_t count) {
    if (remaining() < count) return std::unexpected(ReadError::unexpected_eof());
    position_ += count;
    return {};
  }

  // Moves forward without any check (the position may pass the end; later
  // reads then fail).
  void advance_unchecked(std::size_t count) { position_ += count; }

  // How many elements of at least element_size bytes a count may reserve:
  // never more than the remaining bytes can hold, so a damaged count cannot
  // cause a huge allocation.
  std::size_t bounded_capacity(std::uint64_t count, std::size_t element_size) const {
    const std::uint64_t fit = remaining() / (element_size == 0 ? 1 : element_size);
    return static_cast<std::size_t>(count < fit ? count : fit);
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t position_;
};

}  // namespace tarnvale
