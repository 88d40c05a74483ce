/*
 * Parses a palette record: a u32 id followed by a signed-count list of u32 colours, each read
 * through a RecordReader labelled with the record and field names.
 */
#include "tarnvale/dat/file_type/palette.hpp"

#include "counted_list.hpp"
#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

ReadResult<Palette> Palette::unpack(std::span<const std::uint8_t> bytes) {
  ByteCursor cursor(bytes);
  RecordReader r(cursor, "Palette");
  Palette palette;
  palette.id = TRY(r.u32("id"));
  palette.colors = TRY(r.field("colors", read_counted_u32_list));
  return palette;
}

}  // namespace tarnvale
