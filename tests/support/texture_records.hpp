#pragma once

// Builders that write Surface, SurfaceTexture, Texture and Palette records
// field by field, in file order, so tests and the demo generator can put real
// textured surfaces into archives.

#include <cstdint>
#include <optional>
#include <vector>

namespace tarnvale::testing {

using Bytes = std::vector<std::uint8_t>;

// Format codes as stored in Texture records.
namespace format_code {
inline constexpr std::uint32_t kR8G8B8 = 20;
inline constexpr std::uint32_t kA8R8G8B8 = 21;
inline constexpr std::uint32_t kR5G6B5 = 23;
inline constexpr std::uint32_t kA8 = 28;
inline constexpr std::uint32_t kP8 = 41;
inline constexpr std::uint32_t kIndex16 = 101;
inline constexpr std::uint32_t kCustomLscapeR8G8B8 = 243;
inline constexpr std::uint32_t kCustomLscapeAlpha = 244;
inline constexpr std::uint32_t kDxt1 = 0x31545844;
inline constexpr std::uint32_t kDxt3 = 0x33545844;
inline constexpr std::uint32_t kDxt5 = 0x35545844;
}  // namespace format_code

struct Lighting {
  float translucency = 0.0f;
  float luminosity = 1.0f;
  float diffuse = 1.0f;
};

// A solid Surface (20 bytes): flag word, packed colour 0xAARRGGBB, lighting.
// surface_type should have neither 0x2 nor 0x4 set for a reader to see a colour.
Bytes solid_surface(std::uint32_t surface_type, std::uint32_t argb, Lighting lighting = {});

// A textured Surface (24 bytes): flag word, SurfaceTexture id, palette id, lighting.
Bytes textured_surface(std::uint32_t surface_type, std::uint32_t orig_texture_id, std::uint32_t orig_palette_id = 0,
                       Lighting lighting = {});

// A SurfaceTexture: id, unknown_int, unknown_byte, the signed count, the ids.
struct SurfaceTextureRecord {
  std::uint32_t id = 0;
  std::uint32_t unknown_int = 0;
  std::uint8_t unknown_byte = 0;
  std::vector<std::uint32_t> textures{};
  std::optional<std::int32_t> stored_count{};  // written in place of textures.size() when set

  Bytes bytes() const;
};

// A Texture: header, source bytes, and the palette id when one is given
// (whatever the format, so tests can also write records that lack it).
struct TextureRecord {
  std::uint32_t id = 0;
  std::uint32_t unknown = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t format = 0;
  Bytes source{};
  std::optional<std::uint32_t> default_palette_id{};
  std::optional<std::int32_t> stored_length{};  // written in place of source.size() when set

  Bytes bytes() const;
};

// A Palette: id, the signed count, the colours packed 0xAARRGGBB.
struct PaletteRecord {
  std::uint32_t id = 0;
  std::vector<std::uint32_t> colors{};
  std::optional<std::int32_t> stored_count{};  // written in place of colors.size() when set

  Bytes bytes() const;
};

// Source bytes of exactly the size a width x height image of the format
// needs (block data for DXT), filled with a gradient pattern; palette indices
// stay below 256. Empty for unsupported formats.
Bytes sample_source(std::uint32_t format, std::int32_t width, std::int32_t height);

// A 256-colour palette of opaque gradients, for sample palettized textures.
PaletteRecord sample_palette(std::uint32_t id);

}  // namespace tarnvale::testing
