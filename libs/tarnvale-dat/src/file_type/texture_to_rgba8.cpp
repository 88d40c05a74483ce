// Texture::to_rgba8: every supported pixel format to RGBA8.
#include <cstring>
#include <span>

#include "rgba_word.hpp"
#include "unaligned_load.hpp"
#include "tarnvale/dat/file_type/dxt.hpp"
#include "tarnvale/dat/file_type/texture.hpp"

namespace tarnvale {

namespace {

using Pixels = std::vector<std::uint8_t>;
using Conversion = std::expected<Pixels, TextureDecodeError>;

// width * height as a size. Negative dimensions describe no image and are
// refused here, before any format is looked at.
std::optional<std::size_t> pixel_count(std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) return std::nullopt;
  std::size_t n = 0;
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::size_t>(width), static_cast<std::size_t>(height), &n)) return std::nullopt;
  if (__builtin_mul_overflow(n, std::size_t{4}, &bytes)) return std::nullopt;
  return n;
}

// Converts n pixels of kBytesPerPixel source bytes each. The size check is
// the only bounds check: after it every source read is in range.
template <std::size_t kBytesPerPixel, class ConvertOne>
Conversion convert_direct(std::span<const std::uint8_t> source, std::size_t n, ConvertOne convert_one) {
  if (source.size() / kBytesPerPixel < n) return std::unexpected(TextureDecodeError::ShortRead{});
  Pixels out(4 * n);
  const std::uint8_t* s = source.data();
  std::uint8_t* o = out.data();
  for (std::size_t i = 0; i < n; ++i) store_pixel(o, i, convert_one(s + kBytesPerPixel * i));
  return out;
}

// Palettized formats: the palette comes through the callback, and the
// failures are decided in a fixed order: missing identifier, failed fetch,
// short source, then the first index outside the palette.
template <std::size_t kIndexBytes>
Conversion convert_palettized(const Texture& texture, std::size_t n, const PaletteFetcher& fetch) {
  if (!texture.default_palette_id) return std::unexpected(TextureDecodeError::MissingPaletteId{});
  if (!fetch) return std::unexpected(TextureDecodeError::PaletteFetch{"no palette source was given"});
  auto palette = fetch(*texture.default_palette_id);
  if (!palette) return std::unexpected(TextureDecodeError::PaletteFetch{std::move(palette.error())});
  const std::span<const std::uint8_t> source = texture.source_data;
  if (source.size() / kIndexBytes < n) return std::unexpected(TextureDecodeError::ShortRead{});

  std::vector<std::uint32_t> words;  // the palette as output words, converted once
  words.reserve(palette->colors.size());
  for (std::uint32_t argb : palette->colors) words.push_back(rgba_word_from_argb(argb));

  Pixels out(4 * n);
  const std::uint8_t* s = source.data();
  std::uint8_t* o = out.data();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t index = kIndexBytes == 1 ? s[i] : load_u16(s + 2 * i);
    if (index >= words.size()) return std::unexpected(TextureDecodeError::PaletteIndexOutOfRange{});
    store_pixel(o, i, words[index]);
  }
  return out;
}

template <class Decompress>
Conversion convert_dxt(const Texture& texture, Decompress decompress) {
  const auto width = static_cast<std::uint32_t>(texture.width);
  const auto height = static_cast<std::uint32_t>(texture.height);
  if (!dxt_output_size(width, height)) return std::unexpected(TextureDecodeError::DimensionOverflow{});
  return decompress(texture.source_data, width, height);
}

}  // namespace

Conversion Texture::to_rgba8(const PaletteFetcher& fetch) const {
  const auto n = pixel_count(width, height);
  if (!n) return std::unexpected(TextureDecodeError::DimensionOverflow{});
  const std::span<const std::uint8_t> source = source_data;

  switch (format()) {
    case PixelFormat::R8G8B8:  // stored B, G, R
      return convert_direct<3>(source, *n, [](const std::uint8_t* s) { return rgba_word(s[2], s[1], s[0], 255); });
    case PixelFormat::A8R8G8B8:  // stored B, G, R, A: swap the first and third byte
      return convert_direct<4>(source, *n, [](const std::uint8_t* s) {
        const std::uint32_t bgra = load_u32(s);
        return (bgra & 0xFF00FF00u) | ((bgra >> 16) & 0xFFu) | ((bgra & 0xFFu) << 16);
      });
    case PixelFormat::CustomLscapeR8G8B8:  // stored R, G, B
      return convert_direct<3>(source, *n, [](const std::uint8_t* s) { return rgba_word(s[0], s[1], s[2], 255); });
    case PixelFormat::A8:  // a single channel shown as opaque grey
    case PixelFormat::CustomLscapeAlpha:
      return convert_direct<1>(source, *n, [](const std::uint8_t* s) { return rgba_word(s[0], s[0], s[0], 255); });
    case PixelFormat::P8:
      return convert_palettized<1>(*this, *n, fetch);
    case PixelFormat::Index16:
      return convert_palettized<2>(*this, *n, fetch);
    case PixelFormat::Dxt1:
      return convert_dxt(*this, decompress_dxt1);
    case PixelFormat::Dxt3:
      return convert_dxt(*this, decompress_dxt3);
    case PixelFormat::Dxt5:
      return convert_dxt(*this, decompress_dxt5);
    case PixelFormat::Unknown:
    case PixelFormat::R5G6B5:
    case PixelFormat::A4R4G4B4:
      break;
  }
  return std::unexpected(TextureDecodeError::UnsupportedFormat{format()});
}

}  // namespace tarnvale
