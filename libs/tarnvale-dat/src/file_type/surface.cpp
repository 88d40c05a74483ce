/*
 * Parses surface records. A u32 type comes first; if either texture bit is set, a texture and
 * palette id pair follows, otherwise a single colour value. Three floats come last: translucency,
 * luminosity and diffuse.
 */
#include "tarnvale/dat/file_type/surface.hpp"

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

// Two u32 ids: the original texture, then its palette.
ReadResult<TextureRefs> TextureRefs::read(ByteCursor& cursor) {
  RecordReader r(cursor, "TextureRefs");
  TextureRefs refs;
  refs.orig_texture_id = TRY(r.u32("orig_texture_id"));
  refs.orig_palette_id = TRY(r.u32("orig_palette_id"));
  return refs;
}

ReadResult<Surface> Surface::unpack(std::span<const std::uint8_t> bytes) {
  ByteCursor cursor(bytes);
  RecordReader r(cursor, "Surface");
  Surface s;
  s.surface_type = TRY(r.u32("surface_type"));
  // Either texture bit selects the textured layout; otherwise a colour sits in its place.
  if ((s.surface_type & kTexturedMask) != 0) {
    s.texture_refs = TRY(r.field("texture_refs", TextureRefs::read));
  } else {
    s.color_value = TRY(r.u32("color_value"));
  }
  s.translucency = TRY(r.f32("translucency"));
  s.luminosity = TRY(r.f32("luminosity"));
  s.diffuse = TRY(r.f32("diffuse"));
  return s;
}

}  // namespace tarnvale
