#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "tarnvale/common/error_text.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/error_chain.hpp"
#include "tarnvale/dat/file_type/palette.hpp"
#include "tarnvale/dat/file_type/pixel_format.hpp"
#include "tarnvale/dat/file_type/surface.hpp"

namespace tarnvale {

// A Surface as an image: what reports, previews and surveys are made from.
struct DecodedSurface {
  std::vector<std::uint8_t> pixels;  // RGBA8, width * height * 4 bytes, rows top to bottom
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool solid = false;              // a solid colour, decoded as one pixel
  std::uint32_t surface_type = 0;  // the Surface's flag word
  // The Texture the image came from and its pixel format; absent when solid.
  std::optional<std::uint32_t> texture_id = std::nullopt;
  std::optional<PixelFormat> format = std::nullopt;
};

using SurfaceDecodeResult = std::expected<DecodedSurface, ErrorChain>;

// The outermost message of a failure to convert the Texture's pixels (its
// cause is the TextureDecodeError); every other failure is one of fetching
// or unpacking a record.
inline constexpr std::string_view kTextureConversionStep = "Texture::to_rgba8";

// Fetches and unpacks the Surface with the given identifier and decodes it.
// A failure names the step that failed as its outermost message
// ("get_file 0x...", "Surface::unpack", ...) on top of the library error.
SurfaceDecodeResult decode_surface(const DatDatabase& portal, std::uint32_t did);

// A solid Surface becomes one pixel of its colour; a textured one is followed
// through its SurfaceTexture to the last (highest-resolution) Texture, which
// is converted with palettes from the same archive.
SurfaceDecodeResult decode_surface(const DatDatabase& portal, const Surface& surface);

// The palette source of the conversion: the Palette record with the given
// identifier, or a one-message reason.
std::expected<Palette, ErrorText> fetch_palette(const DatDatabase& portal, std::uint32_t palette_id);

}  // namespace tarnvale
