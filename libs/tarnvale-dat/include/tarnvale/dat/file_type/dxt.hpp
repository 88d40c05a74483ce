#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarnvale {

// Largest RGBA8 image the DXT decoders produce: 1 GiB (16384 x 16384
// pixels), counted with the dimensions rounded up to whole 4x4 blocks. Real
// textures are far below it; larger dimensions only come from damaged
// records and are rejected instead of allocated.
inline constexpr std::uint64_t kMaxDxtOutputBytes = std::uint64_t{1} << 30;

// 4 * width * height, when the block-padded image fits kMaxDxtOutputBytes.
std::optional<std::size_t> dxt_output_size(std::uint32_t width, std::uint32_t height);

// Decode 4x4-block compressed data into RGBA8 (rows top to bottom, bytes
// R, G, B, A). Blocks run left to right, block rows top to bottom; pixels of
// edge blocks outside the image are dropped. Decoding stops at the first
// block that is not complete in data, leaving it and all later pixels
// transparent black. Dimensions over the output cap give an empty buffer
// (callers check dxt_output_size first).
std::vector<std::uint8_t> decompress_dxt1(std::span<const std::uint8_t> data, std::uint32_t width,
                                          std::uint32_t height);
std::vector<std::uint8_t> decompress_dxt3(std::span<const std::uint8_t> data, std::uint32_t width,
                                          std::uint32_t height);
std::vector<std::uint8_t> decompress_dxt5(std::span<const std::uint8_t> data, std::uint32_t width,
                                          std::uint32_t height);

}  // namespace tarnvale
