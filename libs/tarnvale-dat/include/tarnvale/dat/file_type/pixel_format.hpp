#pragma once

#include <cstdint>
#include <string>

namespace tarnvale {

// A Texture's pixel format. The values are the format codes stored in the
// file; any code without a name here is an "Other" format that keeps its
// code, so a PixelFormat can hold every 32-bit value.
enum class PixelFormat : std::uint32_t {
  Unknown = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  R5G6B5 = 23,
  A4R4G4B4 = 26,
  A8 = 28,
  P8 = 41,
  Index16 = 101,
  CustomLscapeR8G8B8 = 243,
  CustomLscapeAlpha = 244,
  // "DXT1", "DXT3", "DXT5" read as little-endian numbers.
  Dxt1 = 0x31545844,
  Dxt3 = 0x33545844,
  Dxt5 = 0x35545844,
};

constexpr PixelFormat pixel_format_from_code(std::uint32_t code) { return static_cast<PixelFormat>(code); }
constexpr std::uint32_t pixel_format_code(PixelFormat format) { return static_cast<std::uint32_t>(format); }

// False for the codes that have no name (the "Other" formats).
bool is_named(PixelFormat format);

// The name, or "Other(<code in decimal>)" for a code without one.
std::string to_string(PixelFormat format);

}  // namespace tarnvale
