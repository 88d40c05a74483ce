#pragma once

#include <compare>
#include <cstdint>
#include <span>

namespace tarnvale {

// A 128-bit digest of a decoded picture: its width, height and RGBA8 bytes.
// Two pictures with the same digest are taken as identical (the chance of
// two different pictures of one archive sharing 128 bits is negligible), so
// identical pictures can be grouped after their pixels are released.
struct PictureDigest {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  auto operator<=>(const PictureDigest&) const = default;
};

PictureDigest picture_digest(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);

}  // namespace tarnvale
