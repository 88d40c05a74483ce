#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarnvale/common/error_text.hpp"
#include "tarnvale/common/read_error.hpp"
#include "tarnvale/dat/file_type/palette.hpp"
#include "tarnvale/dat/file_type/pixel_format.hpp"
#include "tarnvale/dat/file_type/texture_decode_error.hpp"

namespace tarnvale {

// Fetches a Palette by identifier for a palettized conversion, or explains
// in one message why it could not.
using PaletteFetcher = std::function<std::expected<Palette, ErrorText>(std::uint32_t palette_id)>;

// One stored image: dimensions, a pixel format code and the raw pixel bytes,
// plus a default palette for the palettized formats (P8, Index16).
struct Texture {
  std::uint32_t id = 0;
  std::uint32_t _unknown = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t format_raw = 0;
  std::int32_t length = 0;
  std::vector<std::uint8_t> source_data;
  std::optional<std::uint32_t> default_palette_id;

  PixelFormat format() const { return pixel_format_from_code(format_raw); }

  static ReadResult<Texture> unpack(std::span<const std::uint8_t> bytes);

  // The image as RGBA8 bytes (width * height * 4, rows top to bottom).
  // fetch is called at most once, and only for palettized formats.
  std::expected<std::vector<std::uint8_t>, TextureDecodeError> to_rgba8(const PaletteFetcher& fetch) const;
};

}  // namespace tarnvale
