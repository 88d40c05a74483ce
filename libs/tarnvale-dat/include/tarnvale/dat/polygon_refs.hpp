#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

// One landblock's references: (surface, refs) ascending by surface, refs
// never 0.
using LandblockTally = std::vector<std::pair<std::uint32_t, std::uint64_t>>;

// The graphics objects and setup models of a portal archive as counting
// needs them: a graphics object as the (surface, sides) tally of its drawing
// polygons, a setup model as its list of parts. Each is fetched and
// unpacked once, on first use; what cannot be fetched or unpacked is
// remembered as missing. Safe to share between threads: a world-wide count
// meets the same objects in every landblock, and decoding them once for all
// workers rather than once per worker is most of what a second worker gains.
class PortalObjects {
 public:
  using GfxTally = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

  explicit PortalObjects(const DatDatabase& portal) : portal_(portal) {}
  PortalObjects(const PortalObjects&) = delete;
  PortalObjects& operator=(const PortalObjects&) = delete;

  // Null when the record could not be fetched or unpacked. What the
  // pointers point to lives as long as this object. A record read for the
  // first time is read into the caller's buffer.
  const GfxTally* gfx(std::uint32_t id, DatDatabase::FileBuffer& buffer);
  const std::vector<std::uint32_t>* setup_parts(std::uint32_t id, DatDatabase::FileBuffer& buffer);

  // The identifiers that could not be fetched or unpacked, ascending.
  std::set<std::uint32_t> missing() const;
  // How many distinct identifiers were asked for.
  std::size_t size() const;

 private:
  // An object decoded, or nullopt when it could not be.
  template <class Value>
  using Decoded = std::unordered_map<std::uint32_t, std::optional<Value>>;
  // The objects are kept in shards by identifier, each with a lock of its
  // own: every worker looks up every object it meets, and with one lock
  // for all the workers would mostly wait on each other's lookups.
  struct Shard {
    mutable std::mutex mutex;  // guards the maps and the list
    Decoded<GfxTally> gfx;
    Decoded<std::vector<std::uint32_t>> setups;
    std::vector<std::uint32_t> missing;  // the identifiers stored as nullopt
  };
  static constexpr std::size_t kShards = 64;
  Shard& shard_of(std::uint32_t id) { return shards_[id % kShards]; }
  template <class Value, class Decode>
  const Value* find_or_decode(Shard& shard, Decoded<Value>& decoded, std::uint32_t id, Decode decode);

  const DatDatabase& portal_;
  std::array<Shard, kShards> shards_;
};

// One landblock's references: (surface, refs) ascending by surface, refs
// never 0.
using LandblockTally = std::vector<std::pair<std::uint32_t, std::uint64_t>>;

// Counts the surface references of landblocks' static geometry: both sides
// of every drawing polygon of every placed graphics object (setup models
// expanded one level into their parts), and every entry of the interior
// cells' surface lists. Anything that cannot be fetched or unpacked is
// skipped. Every reference counts again; each object is decoded once by the
// PortalObjects the counter draws on. A counter is used by one thread;
// counters on several threads may share one PortalObjects.
class PolygonRefCounter {
 public:
  // With objects of its own.
  explicit PolygonRefCounter(const DatDatabase& portal);
  // With shared objects, which must outlive the counter.
  explicit PolygonRefCounter(PortalObjects& objects) : objects_(&objects) {}

  // Everything the cell archive records for the landblock.
  LandblockTally count_landblock(const DatDatabase& cell, std::uint16_t landblock);
  // The same, added into counts.
  void count_landblock(const DatDatabase& cell, std::uint16_t landblock, PolygonRefCounts& counts);
  // One placed object: a setup model (top byte 0x02) counts each of its
  // parts as a graphics object; a graphics object (0x01) counts itself; any
  // other id is not followed.
  void count_setup_or_gfx(std::uint32_t id, PolygonRefCounts& counts);
  void count_gfx(std::uint32_t id, PolygonRefCounts& counts);

  // Identifiers of the records that were referenced or listed but could not
  // be fetched or unpacked, in either archive, ascending: the cell records
  // this counter met and the portal records its objects miss.
  std::set<std::uint32_t> skipped() const;
  // Of those, the cell archive's records only.
  const std::set<std::uint32_t>& skipped_cells() const { return skipped_cells_; }

 private:
  // Surfaces are counted in slots: each surface id met gets a slot once,
  // and an object's tally is kept as (slot, sides), so adding an object's
  // references costs no lookup and no allocation. A setup model's tally is
  // the sum of its parts' tallies, so that placing it costs one lookup, not
  // one per part.
  using SlotTally = std::vector<std::pair<std::uint32_t, std::uint64_t>>;

  // Tallies of objects by identifier, the most recently used in front, by
  // the low 16 bits of their identifiers. The portal archive numbers each
  // kind serially, so the front table holds a run of 65,536 serials without
  // a collision, and a placement then costs one table entry instead of a
  // hash lookup's chain of scattered nodes.
  class TallyCache {
   public:
    // The tally of id, made by make(id) the first time.
    template <class Make>
    const SlotTally& find_or_make(std::uint32_t id, Make make);

   private:
    struct Recent {
      std::uint32_t id = 0;
      const SlotTally* tally = nullptr;
    };
    std::unordered_map<std::uint32_t, SlotTally> tallies_;  // elements never move
    std::vector<Recent> recent_ = std::vector<Recent>(65536);
  };

  std::uint32_t slot_of(std::uint32_t surface);
  void add(std::uint32_t slot, std::uint64_t refs);
  void add_setup_or_gfx(std::uint32_t id);
  void add_gfx(std::uint32_t id);
  void add_landblock(const DatDatabase& cell, std::uint16_t landblock);
  // The references added since the last take, ascending by surface; the
  // slots are cleared for the next landblock.
  LandblockTally take();
  const SlotTally& gfx_slots(std::uint32_t id);
  const SlotTally& setup_slots(std::uint32_t id);

  std::unique_ptr<PortalObjects> own_objects_;
  PortalObjects* objects_;
  TallyCache gfx_slots_;
  TallyCache setup_slots_;
  std::unordered_map<std::uint32_t, std::uint32_t> slots_;  // surface id -> slot
  std::vector<std::uint32_t> cell_surface_slots_;            // low half of 0x0800xxxx -> slot + 1, or 0
  std::vector<std::uint32_t> slot_surface_;                  // slot -> surface id
  std::vector<std::uint64_t> slot_refs_;                     // slot -> refs since the last take
  std::vector<std::uint32_t> touched_;                       // slots with refs since the last take
  std::set<std::uint32_t> skipped_cells_;
  DatDatabase::FileBuffer buffer_;                           // every record this counter reads
};

// The whole tally of one landblock, with a counter of its own.
PolygonRefCounts count_polygon_refs_in_landblock(const DatDatabase& portal, const DatDatabase& cell,
                                                 std::uint16_t landblock);
void count_polygon_refs_in_setup_or_gfx(const DatDatabase& portal, std::uint32_t id, PolygonRefCounts& counts);
void count_polygon_refs_in_gfx(const DatDatabase& portal, std::uint32_t id, PolygonRefCounts& counts);

// The interior cells of a landblock present in the cell archive, ascending.
std::vector<std::uint32_t> interior_cell_ids(const DatDatabase& cell, std::uint16_t landblock);

}  // namespace tarnvale
