/*
 * Reads one directory entry as six 32-bit fields in a fixed order through RecordReader. The first
 * field the cursor cannot supply ends the read, and its error is returned.
 */
#include "tarnvale/dat/dat_file_entry.hpp"

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

ReadResult<DatFileEntry> DatFileEntry::read(ByteCursor& cursor) {
  RecordReader r(cursor, "DatFileEntry");
  DatFileEntry e;
  e.bit_flags = TRY(r.u32("bit_flags"));
  e.id = TRY(r.u32("id"));
  e.offset = TRY(r.u32("offset"));
  e.size = TRY(r.u32("size"));
  e.timestamp = TRY(r.u32("timestamp"));
  e.version = TRY(r.u32("version"));
  return e;
}

}  // namespace tarnvale
