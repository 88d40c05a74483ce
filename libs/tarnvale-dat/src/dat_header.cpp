/*
 * Reads the archive header as fourteen 32-bit fields, then 16 bytes of version string, then a last
 * 32-bit field. The statement order is the byte layout, so reordering lines changes what is
 * parsed. The first field the cursor cannot supply stops the read and returns its error.
 */
#include "tarnvale/dat/dat_header.hpp"

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

ReadResult<DatHeader> DatHeader::read(ByteCursor& cursor) {
  RecordReader r(cursor, "DatHeader");
  DatHeader h;
  h.magic = TRY(r.u32("magic"));
  h.block_size = TRY(r.u32("block_size"));
  h.file_size = TRY(r.u32("file_size"));
  h.dataset = TRY(r.u32("dataset"));
  h.subset = TRY(r.u32("subset"));
  h.free_head = TRY(r.u32("free_head"));
  h.free_tail = TRY(r.u32("free_tail"));
  h.free_count = TRY(r.u32("free_count"));
  h.root_offset = TRY(r.u32("root_offset"));
  h.new_lru = TRY(r.u32("new_lru"));
  h.old_lru = TRY(r.u32("old_lru"));
  h.use_lru = TRY(r.u32("use_lru"));
  h.master_map_id = TRY(r.u32("master_map_id"));
  h.engine_version = TRY(r.u32("engine_version"));
  h.game_version = TRY(r.u32("game_version"));
  // The string has a fixed 16-byte width rather than a length prefix.
  h.version_string = TRY(r.bytes("version_string", 16));
  h.version_minor = TRY(r.u32("version_minor"));
  return h;
}

}  // namespace tarnvale
