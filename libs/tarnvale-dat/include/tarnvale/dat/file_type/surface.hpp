#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// The texture a textured Surface points at: a SurfaceTexture record and a
// palette (kept, never followed).
struct TextureRefs {
  std::uint32_t orig_texture_id = 0;
  std::uint32_t orig_palette_id = 0;

  static ReadResult<TextureRefs> read(ByteCursor& cursor);
};

// How a polygon is painted: a solid colour or a texture, a flag word and
// three lighting values. Exactly one of texture_refs and color_value is
// present after unpack, chosen by the bits 0x2 and 0x4 of surface_type.
struct Surface {
  // Flag bits with a meaning in this system; other bits are carried through.
  static constexpr std::uint32_t kTexturedMask = 0x6;
  static constexpr std::uint32_t kBase1ClipMap = 0x4;
  static constexpr std::uint32_t kTranslucent = 0x10;
  static constexpr std::uint32_t kDiffuse = 0x20;
  static constexpr std::uint32_t kLuminous = 0x40;
  static constexpr std::uint32_t kAdditive = 0x10000;

  std::uint32_t surface_type = 0;
  std::optional<TextureRefs> texture_refs;
  std::optional<std::uint32_t> color_value;  // packed 0xAARRGGBB
  float translucency = 0.0f;
  float luminosity = 0.0f;
  float diffuse = 0.0f;

  static ReadResult<Surface> unpack(std::span<const std::uint8_t> bytes);
};

}  // namespace tarnvale
