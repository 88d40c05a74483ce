// Texture::to_rgba8 on any Texture record: an image of exactly
// width * height * 4 bytes or a TextureDecodeError, the palette fetched at
// most once. The palette comes from the bytes after the record.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "dxt_fuzz_limit.hpp"
#include "tarnvale/dat/file_type/texture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span bytes(data, size);
  const auto texture = tarnvale::Texture::unpack(bytes);
  if (!texture) return 0;
  if (is_large_accepted_dxt(*texture)) return 0;
  const std::size_t used = 24 + texture->source_data.size() + (texture->default_palette_id ? 4 : 0);
  int fetches = 0;
  const auto out = texture->to_rgba8([&](std::uint32_t id) -> std::expected<tarnvale::Palette, std::string> {
    ++fetches;
    if (id % 7 == 0) return std::unexpected("no palette " + std::to_string(id));
    tarnvale::Palette palette{id, {}};
    for (std::size_t i = used; i + 4 <= size; i += 4) {
      std::uint32_t colour;
      std::memcpy(&colour, data + i, 4);
      palette.colors.push_back(colour);
    }
    return palette;
  });
  if (fetches > 1) __builtin_trap();
  if (out) {
    const std::size_t expected = std::size_t(texture->width) * std::size_t(texture->height) * 4;
    if (texture->width < 0 || texture->height < 0 || out->size() != expected) __builtin_trap();
  }
  return 0;
}
