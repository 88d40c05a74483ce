#pragma once

#include <string>
#include <variant>

#include "tarnvale/common/error_text.hpp"
#include "tarnvale/dat/file_type/pixel_format.hpp"

namespace tarnvale {

// Why a Texture could not be converted to RGBA8. None of the variants has a
// cause; message() is the printed text.
class TextureDecodeError {
 public:
  struct UnsupportedFormat { PixelFormat format; };
  struct ShortRead {};
  struct DimensionOverflow {};
  struct MissingPaletteId {};
  struct PaletteIndexOutOfRange {};
  struct PaletteFetch { ErrorText reason; };  // the palette-fetch callback's text

  using Variant = std::variant<UnsupportedFormat, ShortRead, DimensionOverflow, MissingPaletteId,
                               PaletteIndexOutOfRange, PaletteFetch>;

  template <class V>
    requires std::is_constructible_v<Variant, V&&>
  TextureDecodeError(V&& v) : variant_(std::forward<V>(v)) {}  // NOLINT: implicit by design

  const Variant& variant() const { return variant_; }
  template <class V>
  bool is() const { return std::holds_alternative<V>(variant_); }

  std::string message() const { return text().full(); }
  // The message with a palette's reader error kept structured.
  ErrorText text() const;

 private:
  Variant variant_;
};

}  // namespace tarnvale
