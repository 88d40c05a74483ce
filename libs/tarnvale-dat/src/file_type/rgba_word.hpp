#pragma once

// One RGBA8 pixel as a 32-bit word whose little-endian bytes are R, G, B, A,
// so a pixel loop writes each output pixel with a single store.

#include <cstdint>
#include <cstring>

namespace tarnvale {

constexpr std::uint32_t rgba_word(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

// A packed colour 0xAARRGGBB (as stored in Surfaces and Palettes).
constexpr std::uint32_t rgba_word_from_argb(std::uint32_t argb) {
  return rgba_word((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
}

inline void store_pixel(std::uint8_t* out, std::size_t index, std::uint32_t word) {
  std::memcpy(out + 4 * index, &word, 4);
}

}  // namespace tarnvale
