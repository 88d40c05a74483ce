#pragma once

#include <cstdint>
#include <cstring>

namespace tarnvale {

// Little-endian loads from any address inside pixel and block data; the
// callers have checked the bounds once for the whole buffer.
template <class T>
inline T load_le(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline std::uint16_t load_u16(const std::uint8_t* p) { return load_le<std::uint16_t>(p); }
inline std::uint32_t load_u32(const std::uint8_t* p) { return load_le<std::uint32_t>(p); }
inline std::uint64_t load_u64(const std::uint8_t* p) { return load_le<std::uint64_t>(p); }

}  // namespace tarnvale
