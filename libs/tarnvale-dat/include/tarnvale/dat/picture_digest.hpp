#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnvale {

// A 128-bit digest of a decoded picture: XXH3-128 over its width and height
// (two little-endian 32-bit integers) followed by its RGBA8 bytes. Two
// pictures with the same digest are taken as identical (the chance of two
// different pictures of one archive sharing 128 bits is negligible), so
// identical pictures can be grouped after their pixels are released, and a
// picture can be recognised again in a later version of the archive. Neither
// the texture's format nor the surface's flags enter it.
struct PictureDigest {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  auto operator<=>(const PictureDigest&) const = default;
};

PictureDigest picture_digest(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);

// The digest as tables write it: 32 lower-case hexadecimal digits, the high
// 64 bits first.
std::string to_string(const PictureDigest& digest);

// The digest written by to_string, or nothing for any other text.
std::optional<PictureDigest> parse_picture_digest(std::string_view text);

}  // namespace tarnvale
