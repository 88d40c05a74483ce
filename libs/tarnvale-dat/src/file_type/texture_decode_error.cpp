/*
 * Turns a texture decoding error into readable text by visiting its variant with one overload per
 * alternative, so adding an alternative needs a matching overload here. Only the
 * unsupported-format and palette-fetch cases put data from the error into the message; the
 * palette-fetch reason gets a fixed prefix.
 */
#include "tarnvale/dat/file_type/texture_decode_error.hpp"

#include <fmt/format.h>

namespace tarnvale {

namespace {

struct TextOf {
  ErrorText operator()(const TextureDecodeError::UnsupportedFormat& e) const {
    return fmt::format("unsupported pixel format: {}", to_string(e.format));
  }
  ErrorText operator()(const TextureDecodeError::ShortRead&) const {
    return "source_data too short for declared width/height";
  }
  ErrorText operator()(const TextureDecodeError::DimensionOverflow&) const { return "width * height overflowed usize"; }
  ErrorText operator()(const TextureDecodeError::MissingPaletteId&) const {
    return "palettized format but no DefaultPaletteId in header";
  }
  ErrorText operator()(const TextureDecodeError::PaletteIndexOutOfRange&) const {
    return "pixel index out of palette range";
  }
  ErrorText operator()(const TextureDecodeError::PaletteFetch& e) const {
    return ErrorText(e.reason).prefixed("palette fetch failed: ");
  }
};

}  // namespace

ErrorText TextureDecodeError::text() const { return std::visit(TextOf{}, variant_); }

}  // namespace tarnvale
