#pragma once

#include <cstdint>
#include <string_view>

#include "tarnvale/dat/directory_index.hpp"

namespace tarnvale::workbench {

// Identifiers mean different things in the two archives. A portal archive
// numbers its records by kind: the top byte is the kind, the rest a serial
// number. A cell archive numbers them by landblock: the high half is the
// landblock, the low half the record within it (0xFFFF its terrain, 0xFFFE
// its landblock info, 0x0001 to 0xFFFD its interior cells). Nothing in the
// header tells them apart, so the directory does: an archive is a cell
// archive when every landblock number it holds anything for also has its
// terrain or landblock info record. A portal archive's serial numbering
// never has that shape (its last, partly filled run of 65,536 serials of a
// kind has no 0xFFFE or 0xFFFF), and a client's cell archive always has it.
enum class ArchiveKind { Portal, Cell };

// An empty directory is a portal archive: there is nothing to name anyway.
ArchiveKind archive_kind(const DirectoryIndex& entries);

// The record type the library reads for an identifier: Surface (0x08),
// GfxObj (0x01) and SetupModel (0x02) in a portal archive, LandblockInfo and
// EnvCell in a cell archive; empty for anything else.
std::string_view record_kind(ArchiveKind archive, std::uint32_t id);

}  // namespace tarnvale::workbench
