/*
 * Classifies archive records by their 32-bit identifiers. An archive counts as Cell when any
 * entry's low 16 bits equal kLandblockInfoLow, and as Portal otherwise. record_kind then reads the
 * low half of an identifier in a Cell archive and the top byte in a Portal one, and gives an empty
 * name when nothing matches.
 */
#include "tarnvale/workbench/archive/record_kind.hpp"

#include <algorithm>

#include "tarnvale/dat/polygon_refs.hpp"

namespace tarnvale::workbench {

std::size_t landblock_info_count(const DirectoryIndex& entries) {
  return static_cast<std::size_t>(
      std::ranges::count_if(entries, [](const DatFileEntry& e) { return (e.id & 0xFFFF) == kLandblockInfoLow; }));
}

ArchiveKind archive_kind(const DirectoryIndex& entries) {
  return landblock_info_count(entries) > 0 ? ArchiveKind::Cell : ArchiveKind::Portal;
}

std::string_view record_kind(ArchiveKind archive, std::uint32_t id) {
  if (archive == ArchiveKind::Cell) {
    const std::uint32_t low = id & 0xFFFF;
    if (low == kLandblockInfoLow) return "LandblockInfo";
    if (low >= kFirstCellLow && low <= kLastCellLow) return "EnvCell";
    return "";
  }
  // The top byte picks the kind: 0x08123456 >> 24 is 0x08, a Surface.
  switch (id >> 24) {
    case 0x01: return "GfxObj";
    case 0x02: return "SetupModel";
    case 0x08: return "Surface";
    default: return "";
  }
}

}  // namespace tarnvale::workbench
