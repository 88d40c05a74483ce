#include "tarnvale/dat/file_type/texture_decode_error.hpp"

#include <fmt/format.h>

namespace tarnvale {

namespace {

struct MessageOf {
  std::string operator()(const TextureDecodeError::UnsupportedFormat& e) const {
    return fmt::format("unsupported pixel format: {}", to_string(e.format));
  }
  std::string operator()(const TextureDecodeError::ShortRead&) const {
    return "source_data too short for declared width/height";
  }
  std::string operator()(const TextureDecodeError::DimensionOverflow&) const { return "width * height overflowed usize"; }
  std::string operator()(const TextureDecodeError::MissingPaletteId&) const {
    return "palettized format but no DefaultPaletteId in header";
  }
  std::string operator()(const TextureDecodeError::PaletteIndexOutOfRange&) const {
    return "pixel index out of palette range";
  }
  std::string operator()(const TextureDecodeError::PaletteFetch& e) const {
    return fmt::format("palette fetch failed: {}", e.message);
  }
};

}  // namespace

std::string TextureDecodeError::message() const { return std::visit(MessageOf{}, variant_); }

}  // namespace tarnvale
