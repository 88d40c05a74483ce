#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "materials.hpp"

namespace tarnvale_gen {

// Pixel format codes as stored in Texture records.
enum class Format : std::uint32_t {
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  A8 = 28,
  P8 = 41,
  Index16 = 101,
  CustomLscapeR8G8B8 = 243,
  CustomLscapeAlpha = 244,
  Dxt1 = 0x31545844,
  Dxt3 = 0x33545844,
  Dxt5 = 0x35545844,
};

inline constexpr Format kFormats[] = {Format::R8G8B8, Format::A8R8G8B8, Format::A8, Format::P8, Format::Index16,
                                      Format::CustomLscapeR8G8B8, Format::CustomLscapeAlpha, Format::Dxt1,
                                      Format::Dxt3, Format::Dxt5};

const char* format_name(Format f);

// The stored form of an image in one format: the Texture's source bytes and,
// for the palettized formats, the palette's packed 0xAARRGGBB colours.
struct EncodedTexture {
  std::vector<std::uint8_t> source;
  std::optional<std::vector<std::uint32_t>> palette;
};

// Encodes an RGBA8 image. The single-channel formats keep luminance; the
// palettized ones quantize to a palette built from the image; DXT uses a
// real block encoder.
EncodedTexture encode_texture(const Image& image, Format format);

}  // namespace tarnvale_gen
