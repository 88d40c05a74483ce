#include "tarnvale/dat/picture_digest.hpp"

// Inlined, so that the installed static library brings no link dependency.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tarnvale {

PictureDigest picture_digest(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  XXH3_state_t state;
  XXH3_INITSTATE(&state);
  XXH3_128bits_reset(&state);
  const std::uint32_t size[2] = {width, height};
  XXH3_128bits_update(&state, size, sizeof size);
  XXH3_128bits_update(&state, rgba.data(), rgba.size());
  const XXH128_hash_t hash = XXH3_128bits_digest(&state);
  return {hash.high64, hash.low64};
}

}  // namespace tarnvale
