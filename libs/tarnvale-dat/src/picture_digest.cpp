#include "tarnvale/dat/picture_digest.hpp"

#include <charconv>

#include <fmt/format.h>

// Inlined, so that the installed static library brings no link dependency.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tarnvale {

namespace {

// Sixteen hexadecimal digits, lower case only, as one 64-bit half.
std::optional<std::uint64_t> parse_half(std::string_view digits) {
  for (char c : digits) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  std::uint64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return value;
}

}  // namespace

PictureDigest picture_digest(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  XXH3_state_t state;
  XXH3_INITSTATE(&state);
  XXH3_128bits_reset(&state);
  // Little-endian whatever the machine, so that a digest written on one
  // machine is recognised on another.
  std::uint8_t size[8];
  for (int i = 0; i < 4; ++i) {
    size[i] = static_cast<std::uint8_t>(width >> (8 * i));
    size[4 + i] = static_cast<std::uint8_t>(height >> (8 * i));
  }
  XXH3_128bits_update(&state, size, sizeof size);
  XXH3_128bits_update(&state, rgba.data(), rgba.size());
  const XXH128_hash_t hash = XXH3_128bits_digest(&state);
  return {hash.high64, hash.low64};
}

std::string to_string(const PictureDigest& digest) { return fmt::format("{:016x}{:016x}", digest.high, digest.low); }

std::optional<PictureDigest> parse_picture_digest(std::string_view text) {
  if (text.size() != 32) return std::nullopt;
  const auto high = parse_half(text.substr(0, 16)), low = parse_half(text.substr(16));
  if (!high || !low) return std::nullopt;
  return PictureDigest{*high, *low};
}

}  // namespace tarnvale
