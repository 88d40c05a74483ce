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
// header tells them apart, so the directory does: an archive that holds at
// least one landblock info record (low half 0xFFFE) is a cell archive, any
// other a portal archive. A cell archive may well hold landblocks with
// interior cells and neither info nor terrain, so no more is asked of it.
enum class ArchiveKind { Portal, Cell };

// An empty directory is a portal archive: there is nothing to name anyway.
ArchiveKind archive_kind(const DirectoryIndex& entries);

// The number of landblock info records (low half 0xFFFE) in a directory.
std::size_t landblock_info_count(const DirectoryIndex& entries);

// The record type the library reads for an identifier: Surface (0x08),
// GfxObj (0x01) and SetupModel (0x02) in a portal archive, LandblockInfo and
// EnvCell in a cell archive; empty for anything else.
std::string_view record_kind(ArchiveKind archive, std::uint32_t id);

}  // namespace tarnvale::workbench
