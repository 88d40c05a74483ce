/*
 * Tells a portal archive from a cell archive by the shape of its sorted directory, then names the
 * record type an identifier stands for in that kind of archive.
 */
#include "record_kind.hpp"

#include "tarnvale/dat/polygon_refs.hpp"

namespace tarnvale::workbench {

namespace {

constexpr std::uint32_t kTerrainLow = 0xFFFF;

}  // namespace

ArchiveKind archive_kind(const DirectoryIndex& entries) {
  if (entries.empty()) return ArchiveKind::Portal;
  // Sorted identifiers: a landblock's records are adjacent, its terrain last.
  bool has_landblock_record = false;
  // The flag collects whether the current landblock (the high half) has a terrain or info record.
  // It is checked and reset at that landblock's last record. For example, entries 0x01000001 to
  // 0x0100012C hold no low half of 0xFFFF or 0xFFFE, so the loop returns Portal at 0x0100012C.
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    const std::uint32_t low = it->id & 0xFFFF;
    has_landblock_record = has_landblock_record || low == kTerrainLow || low == kLandblockInfoLow;
    const auto next = std::next(it);
    const bool last_of_landblock = next == entries.end() || (next->id >> 16) != (it->id >> 16);
    if (last_of_landblock) {
      if (!has_landblock_record) return ArchiveKind::Portal;
      has_landblock_record = false;
    }
  }
  return ArchiveKind::Cell;
}

std::string_view record_kind(ArchiveKind archive, std::uint32_t id) {
  if (archive == ArchiveKind::Cell) {
    const std::uint32_t low = id & 0xFFFF;
    if (low == kLandblockInfoLow) return "LandblockInfo";
    if (low >= kFirstCellLow && low <= kLastCellLow) return "EnvCell";
    return "";
  }
  // A portal identifier's kind is its top byte, so 0x08001234 gives Surface.
  switch (id >> 24) {
    case 0x01: return "GfxObj";
    case 0x02: return "SetupModel";
    case 0x08: return "Surface";
    default: return "";
  }
}

}  // namespace tarnvale::workbench
