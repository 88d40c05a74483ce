/*
 * Parses texture records. The header holds an id, a signed width and height, a format code and a
 * signed data length. Then come that many bytes of source data, and a default palette id only for
 * the P8 and Index16 formats.
 */
#include "tarnvale/dat/file_type/texture.hpp"

#include "counted_list.hpp"
#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

namespace {

// Only the P8 and Index16 codes are followed by a default palette id.
bool is_palettized(std::uint32_t format_raw) {
  return format_raw == pixel_format_code(PixelFormat::P8) || format_raw == pixel_format_code(PixelFormat::Index16);
}

}  // namespace

ReadResult<Texture> Texture::unpack(std::span<const std::uint8_t> bytes) {
  ByteCursor cursor(bytes);
  RecordReader r(cursor, "Texture");
  Texture t;
  t.id = TRY(r.u32("id"));
  t._unknown = TRY(r.u32("_unknown"));
  t.width = TRY(r.i32("width"));
  t.height = TRY(r.i32("height"));
  t.format_raw = TRY(r.u32("format_raw"));
  t.length = TRY(r.i32("length"));
  // A negative length is refused on its own, outside any field's frame.
  const std::size_t length = TRY(non_negative_count(t.length, cursor));
  // A length of 16 reads 16 bytes. The source data sits before the palette id, so it must be
  // consumed first.
  t.source_data = TRY(r.bytes("source_data", length));
  if (is_palettized(t.format_raw)) t.default_palette_id = TRY(r.u32("default_palette_id"));
  return t;
}

}  // namespace tarnvale
