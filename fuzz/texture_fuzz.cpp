// Texture::unpack on any bytes: a value or a reader error; a decoded Texture
// holds exactly its declared length and carries a palette id exactly for the
// palettized formats.
#include <cstdint>
#include <span>

#include "tarnvale/dat/file_type/texture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto texture = tarnvale::Texture::unpack(std::span(data, size));
  if (!texture) return 0;
  if (texture->length < 0 || texture->source_data.size() != static_cast<std::size_t>(texture->length)) __builtin_trap();
  const bool palettized = texture->format() == tarnvale::PixelFormat::P8 || texture->format() == tarnvale::PixelFormat::Index16;
  if (texture->default_palette_id.has_value() != palettized) __builtin_trap();
  return 0;
}
