/*
 * Builds a deterministic square of pixels in B, G, R byte order: a linear congruential sequence
 * started from seed adds grain, and diagonal stripes shift every channel by plus or minus 6 times
 * variant.
 */
#include "striped_pattern.hpp"

namespace tarnvale::testing {

namespace {

// Keeps the sum of base, stripe and grain inside a byte.
std::uint8_t clamp(int value) { return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

}  // namespace

Bytes striped_pattern(std::array<std::uint8_t, 3> base, std::int32_t side, int variant, std::uint32_t seed) {
  Bytes source;
  std::uint32_t noise = 2654435761u * (seed + 1);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      noise = noise * 1664525u + 1013904223u;
      // With variant 2, (x + 2y) / 4 switches parity every 4 steps, giving +12 and then -12; with
      // variant 0 the offset is zero.
      const int stripe = ((x + y * variant) / (variant + 2)) % 2 == 0 ? 6 * variant : -6 * variant;
      // The top four noise bits, 0 to 15, are shifted to the range -8 to 7.
      const int grain = static_cast<int>(noise >> 28) - 8;
      for (int channel = 2; channel >= 0; --channel) source.push_back(clamp(base[channel] + stripe + grain));
    }
  }
  return source;
}

}  // namespace tarnvale::testing
