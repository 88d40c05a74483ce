#include "texture_records.hpp"

#include "byte_writer.hpp"

namespace tarnvale::testing {

namespace {

ByteWriter& put_lighting(ByteWriter& w, const Lighting& l) {
  return w.f32(l.translucency).f32(l.luminosity).f32(l.diffuse);
}

std::int32_t count_of(std::size_t size, std::optional<std::int32_t> stored) {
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

}  // namespace tarnvale::testing
