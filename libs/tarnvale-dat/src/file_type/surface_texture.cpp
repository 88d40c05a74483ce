#include "tarnvale/dat/file_type/surface_texture.hpp"

#include "counted_list.hpp"
#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

ReadResult<SurfaceTexture> SurfaceTexture::unpack(std::span<const std::uint8_t> bytes) {
  ByteCursor cursor(bytes);
  RecordReader r(cursor, "SurfaceTexture");
  SurfaceTexture st;
  st.id = TRY(r.u32("id"));
  st.unknown_int = TRY(r.u32("unknown_int"));
  st.unknown_byte = TRY(r.u8("unknown_byte"));
  // The count (at offset 9, unaligned) belongs to the list's field.
  st.textures = TRY(r.field("textures", read_counted_u32_list));
  return st;
}

}  // namespace tarnvale
