#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "image.hpp"
#include "texture_records.hpp"

namespace tarnvale_gen {

// The pixel formats the generator writes: the stored format code and its name.
struct Format {
  std::uint32_t code;
  const char* name;
};

inline constexpr Format kR8G8B8{tarnvale::testing::format_code::kR8G8B8, "R8G8B8"};
inline constexpr Format kA8R8G8B8{tarnvale::testing::format_code::kA8R8G8B8, "A8R8G8B8"};
inline constexpr Format kA8{tarnvale::testing::format_code::kA8, "A8"};
inline constexpr Format kP8{tarnvale::testing::format_code::kP8, "P8"};
inline constexpr Format kIndex16{tarnvale::testing::format_code::kIndex16, "Index16"};
inline constexpr Format kLscapeR8G8B8{tarnvale::testing::format_code::kCustomLscapeR8G8B8, "CustomLscapeR8G8B8"};
inline constexpr Format kLscapeAlpha{tarnvale::testing::format_code::kCustomLscapeAlpha, "CustomLscapeAlpha"};
inline constexpr Format kDxt1{tarnvale::testing::format_code::kDxt1, "DXT1"};
inline constexpr Format kDxt3{tarnvale::testing::format_code::kDxt3, "DXT3"};
inline constexpr Format kDxt5{tarnvale::testing::format_code::kDxt5, "DXT5"};

// The stored form of an image in one format: the Texture's source bytes and,
// for the palettized formats, the palette's packed 0xAARRGGBB colours.
struct EncodedTexture {
  std::vector<std::uint8_t> source;
  std::optional<std::vector<std::uint32_t>> palette;
};

// How closely the stored texture follows its image. Quick suits drawn
// content: palettes are quantized and DXT blocks get a fast fit. Exact suits
// real art: a palette holds the image's own colours (the caller makes sure
// they fit), and DXT blocks get the encoder's best, slowest fit.
enum class Fidelity { Quick, Exact };

// Encodes an RGBA8 image. The single-channel formats keep luminance; the
// palettized ones use a palette built from the image; DXT uses a real block
// encoder.
EncodedTexture encode_texture(const Image& image, Format format, Fidelity fidelity = Fidelity::Quick);

}  // namespace tarnvale_gen
