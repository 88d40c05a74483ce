#pragma once

// DXT textures up to the decoders' 1 GiB cap are accepted, but filling such
// images only costs fuzzing time and memory; targets skip them. Refusal above
// the cap (and of negative dimensions) is still exercised.

#include <cstddef>

#include "tarnvale/dat/file_type/dxt.hpp"
#include "tarnvale/dat/file_type/texture.hpp"

inline bool is_large_accepted_dxt(const tarnvale::Texture& texture) {
  constexpr std::size_t kMaxFuzzedDxtBytes = std::size_t{4} << 20;
  const auto f = texture.format();
  const bool dxt = f == tarnvale::PixelFormat::Dxt1 || f == tarnvale::PixelFormat::Dxt3 || f == tarnvale::PixelFormat::Dxt5;
  if (!dxt || texture.width < 0 || texture.height < 0) return false;
  const auto size = tarnvale::dxt_output_size(static_cast<std::uint32_t>(texture.width),
                                              static_cast<std::uint32_t>(texture.height));
  return size && *size > kMaxFuzzedDxtBytes;
}
