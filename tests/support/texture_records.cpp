/*
 * Serializes texture-related records with ByteWriter in file order. Solid and textured Surfaces
 * end with the same lighting block. The SurfaceTexture, Texture and Palette records each write a
 * signed count, which the record's stored_* field replaces when set, so tests can write counts
 * that disagree with the data. sample_source and sample_palette supply pixel data sized for a
 * format and a matching palette.
 */
#include "texture_records.hpp"

#include "byte_writer.hpp"

namespace tarnvale::testing {

namespace {

ByteWriter& put_lighting(ByteWriter& w, const Lighting& l) {
  // Writes three floats (translucency, luminosity, diffuse), 12 bytes, which make a solid Surface
  // 20 bytes and a textured one 24.
  return w.f32(l.translucency).f32(l.luminosity).f32(l.diffuse);
}

std::int32_t count_of(std::size_t size, std::optional<std::int32_t> stored) {
  // The override wins even when it disagrees with the size; a stored count of 9 with two colours
  // is written as 9.
  return stored ? *stored : static_cast<std::int32_t>(size);
}

}  // namespace

Bytes solid_surface(std::uint32_t surface_type, std::uint32_t argb, Lighting lighting) {
  ByteWriter w;
  w.u32(surface_type).u32(argb);
  return put_lighting(w, lighting).take();
}

Bytes textured_surface(std::uint32_t surface_type, std::uint32_t orig_texture_id, std::uint32_t orig_palette_id,
                       Lighting lighting) {
  ByteWriter w;
  w.u32(surface_type).u32(orig_texture_id).u32(orig_palette_id);
  return put_lighting(w, lighting).take();
}

Bytes SurfaceTextureRecord::bytes() const {
  ByteWriter w;
  w.u32(id).u32(unknown_int).u8(unknown_byte).i32(count_of(textures.size(), stored_count));
  for (std::uint32_t t : textures) w.u32(t);
  return w.take();
}

Bytes TextureRecord::bytes() const {
  ByteWriter w;
  // The length comes before the source bytes, and the palette id, when set, follows them whatever
  // the format.
  w.u32(id).u32(unknown).i32(width).i32(height).u32(format).i32(count_of(source.size(), stored_length)).bytes(source);
  if (default_palette_id) w.u32(*default_palette_id);
  return w.take();
}

Bytes PaletteRecord::bytes() const {
  ByteWriter w;
  w.u32(id).i32(count_of(colors.size(), stored_count));
  for (std::uint32_t c : colors) w.u32(c);
  return w.take();
}

Bytes sample_source(std::uint32_t format, std::int32_t width, std::int32_t height) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Each side is rounded up to 4-pixel DXT blocks: 130x64 gives 33 * 16 = 528 blocks, which is
  // 4224 bytes for DXT1.
  const std::size_t blocks = static_cast<std::size_t>((width + 3) / 4) * static_cast<std::size_t>((height + 3) / 4);
  std::size_t size = 0;
  switch (format) {
    case format_code::kA8:
    case format_code::kCustomLscapeAlpha:
    case format_code::kP8: size = pixels; break;
    case format_code::kIndex16: size = 2 * pixels; break;
    case format_code::kR8G8B8:
    case format_code::kCustomLscapeR8G8B8: size = 3 * pixels; break;
    case format_code::kA8R8G8B8: size = 4 * pixels; break;
    case format_code::kDxt1: size = 8 * blocks; break;
    case format_code::kDxt3:
    case format_code::kDxt5: size = 16 * blocks; break;
    // Any other code, R5G6B5 included, gets an empty source.
    default: break;
  }
  Bytes source(size);
  // The cast keeps only the low byte; for i = 64, 448 + 1 = 449 becomes 193.
  for (std::size_t i = 0; i < size; ++i) source[i] = static_cast<std::uint8_t>(i * 7 + i / 64);
  // Index16 indices are little-endian pairs: keep each high byte 0.
  if (format == format_code::kIndex16) {
    for (std::size_t i = 1; i < size; i += 2) source[i] = 0;
  }
  return source;
}

PaletteRecord sample_palette(std::uint32_t id) {
  PaletteRecord palette{.id = id};
  // Red rises with i, green falls, and blue rises at half the rate, with alpha always 0xFF: i = 0
  // gives 0xFF00FF00 and i = 255 gives 0xFFFF007F.
  for (std::uint32_t i = 0; i < 256; ++i) palette.colors.push_back(0xFF000000u | (i << 16) | ((255 - i) << 8) | (i / 2));
  return palette;
}

}  // namespace tarnvale::testing
