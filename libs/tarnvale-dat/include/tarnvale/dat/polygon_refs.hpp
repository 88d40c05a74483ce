#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tarnvale/dat/dat_database.hpp"

namespace tarnvale {

// Surface id -> number of references, ascending by id. An id is present
// only when it was counted at least once; 0 is never counted.
using PolygonRefCounts = std::map<std::uint32_t, std::uint64_t>;

// Landblock records in the cell archive carry the landblock number in the
// high half of their identifiers: the landblock info record at low half
// 0xFFFE, interior cells at 0x0001 to 0xFFFD. Interior cells name surfaces
// by their low 16 bits under this base.
inline constexpr std::uint32_t kLandblockInfoLow = 0xFFFE;
inline constexpr std::uint32_t kFirstCellLow = 0x0001;
inline constexpr std::uint32_t kLastCellLow = 0xFFFD;
inline constexpr std::uint32_t kCellSurfaceBase = 0x08000000;

// Counts the surface references of landblocks' static geometry: both sides
// of every drawing polygon of every placed graphics object (setup models
// expanded one level into their parts), and every entry of the interior
// cells' surface lists. Anything that cannot be fetched or unpacked is
// skipped. Every reference counts again, but each graphics object and setup
// model is read once per counter: only its tally (or part list) is kept.
// A counter borrows the portal archive and is used by one thread.
class PolygonRefCounter {
 public:
  explicit PolygonRefCounter(const DatDatabase& portal) : portal_(portal) {}

  // Everything the cell archive records for the landblock.
  void count_landblock(const DatDatabase& cell, std::uint16_t landblock, PolygonRefCounts& counts);
  // One placed object: a setup model (top byte 0x02) counts each of its
  // parts as a graphics object; a graphics object (0x01) counts itself; any
  // other id is not followed.
  void count_setup_or_gfx(std::uint32_t id, PolygonRefCounts& counts);
  void count_gfx(std::uint32_t id, PolygonRefCounts& counts);

  // Identifiers of the records that were referenced or listed but could not
  // be fetched or unpacked, in either archive, ascending.
  const std::set<std::uint32_t>& skipped() const { return skipped_; }

 private:
  using Tally = std::vector<std::pair<std::uint32_t, std::uint64_t>>;

  const std::vector<std::uint32_t>& setup_parts(std::uint32_t id);
  const Tally& gfx_tally(std::uint32_t id);

  const DatDatabase& portal_;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> setup_cache_;
  std::unordered_map<std::uint32_t, Tally> gfx_cache_;
  std::set<std::uint32_t> skipped_;
};

// The whole tally of one landblock, with a counter of its own.
PolygonRefCounts count_polygon_refs_in_landblock(const DatDatabase& portal, const DatDatabase& cell,
                                                 std::uint16_t landblock);
void count_polygon_refs_in_setup_or_gfx(const DatDatabase& portal, std::uint32_t id, PolygonRefCounts& counts);
void count_polygon_refs_in_gfx(const DatDatabase& portal, std::uint32_t id, PolygonRefCounts& counts);

// The interior cells of a landblock present in the cell archive, ascending.
std::vector<std::uint32_t> interior_cell_ids(const DatDatabase& cell, std::uint16_t landblock);

}  // namespace tarnvale
