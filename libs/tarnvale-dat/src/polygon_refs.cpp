/*
 * Counts, per surface id, how many polygon sides in a landblock or in one portal object refer to
 * that surface. A landblock is walked through its info record's objects and buildings and through
 * its interior cells; setup models expand into their parts, and graphics objects give per-surface
 * side counts. PortalObjects caches decoded portal objects in mutex-guarded shards and records ids
 * that failed to decode. PolygonRefCounter maps surfaces to dense slots, caches each object's slot
 * tally, accumulates counts with add and drains them with take. The add steps must be followed by
 * take, which also zeroes the counts for the next use.
 */
#include "tarnvale/dat/polygon_refs.hpp"

#include <algorithm>
#include <optional>

#include "tarnvale/dat/file_type/env_cell.hpp"
#include "tarnvale/dat/file_type/gfx_obj.hpp"
#include "tarnvale/dat/file_type/setup_model.hpp"
#include "tarnvale/dat/landblock.hpp"

namespace tarnvale {

namespace {

// The top byte of an id (id >> 24) is matched against these in add_setup_or_gfx; any other value
// counts nothing.
constexpr std::uint32_t kGfxObjType = 0x01;
constexpr std::uint32_t kSetupModelType = 0x02;

// What counting reads of a record (Record::read), or nullopt when the file
// cannot be fetched or read.
template <class Record>
std::optional<Record> fetch(const DatDatabase& archive, std::uint32_t id, DatDatabase::FileBuffer& buffer) {
  auto bytes = archive.get_file(id, buffer);
  if (!bytes) return std::nullopt;
  ByteCursor cursor(*bytes);
  auto record = Record::read(cursor);
  if (!record) return std::nullopt;
  return std::move(*record);
}

// Sorts (key, count) pairs by key and sums the counts of equal keys.
template <class Count>
void sum_by_key(std::vector<std::pair<std::uint32_t, Count>>& pairs) {
  // Pairs sort by key, then by count, so equal keys sit together and one pass merges them in
  // place: (7,2),(3,1),(7,1) sorts to (3,1),(7,1),(7,2) and ends as (3,1),(7,3).
  std::ranges::sort(pairs);
  std::size_t kept = 0;
  for (const auto& [key, count] : pairs) {
    if (kept > 0 && pairs[kept - 1].first == key) {
      pairs[kept - 1].second += count;
    } else {
      pairs[kept++] = {key, count};
    }
  }
  // kept never exceeds the original size, so this only drops the merged tail.
  pairs.resize(kept);
}

std::optional<LandblockInfo> fetch_landblock_info(const DatDatabase& cell, std::uint32_t id,
                                                  DatDatabase::FileBuffer& buffer) {
  auto bytes = cell.get_file(id, buffer);
  if (!bytes) return std::nullopt;
  auto info = LandblockInfo::unpack(*bytes);
  if (!info) return std::nullopt;
  return std::move(*info);
}

// counts is added to, not replaced, so one map can gather several landblocks or objects.
void add_into(const LandblockTally& tally, PolygonRefCounts& counts) {
  for (const auto& [surface, refs] : tally) counts[surface] += refs;
}

}  // namespace

// Returns the cached value, or nullptr when decoding failed. Failures are cached as empty entries
// too, so an id that does not decode is decoded again only if two workers race on its first
// request.
template <class Value, class Decode>
const Value* PortalObjects::find_or_decode(Shard& shard, Decoded<Value>& decoded, std::uint32_t id,
                                           Decode decode) {
  {
    const std::lock_guard lock(shard.mutex);
    if (auto known = decoded.find(id); known != decoded.end()) return known->second ? &*known->second : nullptr;
  }
  // Decoded without the lock, so that workers never wait on each other's
  // decoding. Two workers that want the same new object at the same moment
  // both decode it; they get the same value and the first one stored stays.
  // (Elements of an unordered_map stay where they are when it grows, so the
  // pointer outlives the lock.)
  std::optional<Value> value = decode(id);
  const std::lock_guard lock(shard.mutex);
  const auto [kept, fresh] = decoded.try_emplace(id, std::move(value));
  // Only the worker whose emplace created the entry records the failure, and an id always maps to
  // one shard, so each failed id is listed once.
  if (fresh && !kept->second) shard.missing.push_back(id);
  return kept->second ? &*kept->second : nullptr;
}

const PortalObjects::GfxTally* PortalObjects::gfx(std::uint32_t id, DatDatabase::FileBuffer& buffer) {
  Shard& shard = shard_of(id);
  return find_or_decode(shard, shard.gfx, id, [this, &buffer](std::uint32_t gfx_id) -> std::optional<GfxTally> {
    // Only what counting needs is read, not the whole object.
    auto gfx = fetch<GfxObjDrawingSides>(portal_, gfx_id, buffer);
    if (!gfx) return std::nullopt;
    // Both sides of every drawing polygon, counted by surface index first;
    // an index outside the surface list (negative included) or a surface
    // id of 0 counts nothing.
    std::vector<std::uint32_t> by_index(gfx->surfaces.size());
    auto count_side = [&](std::int16_t index) {
      if (index >= 0 && static_cast<std::size_t>(index) < by_index.size()) ++by_index[static_cast<std::size_t>(index)];
    };
    for (const PolygonSides& polygon : gfx->drawing_polygons) {
      count_side(polygon.pos_surface);
      count_side(polygon.neg_surface);
    }
    // Two indexes may name one surface.
    GfxTally tally;
    for (std::size_t i = 0; i < by_index.size(); ++i) {
      if (by_index[i] > 0 && gfx->surfaces[i] != 0) tally.emplace_back(gfx->surfaces[i], by_index[i]);
    }
    // With surfaces {A, A}, the pairs (A,1),(A,2) merge into (A,3).
    sum_by_key(tally);
    return tally;
  });
}

const std::vector<std::uint32_t>* PortalObjects::setup_parts(std::uint32_t id, DatDatabase::FileBuffer& buffer) {
  Shard& shard = shard_of(id);
  using Parts = std::vector<std::uint32_t>;
  return find_or_decode(shard, shard.setups, id, [this, &buffer](std::uint32_t setup_id) -> std::optional<Parts> {
    auto setup = fetch<SetupModelParts>(portal_, setup_id, buffer);
    if (!setup) return std::nullopt;
    return std::move(setup->parts);
  });
}

// The shards are locked one at a time, so ids added while this runs may or may not appear.
std::set<std::uint32_t> PortalObjects::missing() const {
  std::set<std::uint32_t> ids;
  for (const Shard& shard : shards_) {
    const std::lock_guard lock(shard.mutex);
    ids.insert(shard.missing.begin(), shard.missing.end());
  }
  return ids;
}

std::size_t PortalObjects::size() const {
  std::size_t objects = 0;
  for (const Shard& shard : shards_) {
    const std::lock_guard lock(shard.mutex);
    objects += shard.gfx.size() + shard.setups.size();
  }
  return objects;
}

// Here objects_ points at the counter's own cache; every portal lookup goes through objects_.
PolygonRefCounter::PolygonRefCounter(const DatDatabase& portal)
    : own_objects_(std::make_unique<PortalObjects>(portal)), objects_(own_objects_.get()) {}

// take also zeroes every touched slot, so the next count starts from nothing.
LandblockTally PolygonRefCounter::count_landblock(const DatDatabase& cell, std::uint16_t landblock) {
  add_landblock(cell, landblock);
  return take();
}

void PolygonRefCounter::count_landblock(const DatDatabase& cell, std::uint16_t landblock, PolygonRefCounts& counts) {
  add_into(count_landblock(cell, landblock), counts);
}

void PolygonRefCounter::count_setup_or_gfx(std::uint32_t id, PolygonRefCounts& counts) {
  add_setup_or_gfx(id);
  add_into(take(), counts);
}

void PolygonRefCounter::count_gfx(std::uint32_t id, PolygonRefCounts& counts) {
  add_gfx(id);
  add_into(take(), counts);
}

// Joins portal ids that failed to decode with cell-archive ids that were listed but did not read.
std::set<std::uint32_t> PolygonRefCounter::skipped() const {
  std::set<std::uint32_t> ids = objects_->missing();
  ids.insert(skipped_cells_.begin(), skipped_cells_.end());
  return ids;
}

void PolygonRefCounter::add_landblock(const DatDatabase& cell, std::uint16_t landblock) {
  // The landblock number forms the high 16 bits of every id belonging to it.
  const std::uint32_t base = std::uint32_t{landblock} << 16;

  // A landblock without an info record is normal (cells only); one that is
  // listed but does not read is damage.
  const std::uint32_t info_id = base | kLandblockInfoLow;
  // Checking the entry list first separates an absent info record, which is skipped quietly, from
  // one that fails to read, which is recorded as skipped.
  if (cell.entries().find(info_id) != nullptr) {
    if (auto info = fetch_landblock_info(cell, info_id, buffer_)) {
      for (const auto& object : info->objects) add_setup_or_gfx(object.id);
      for (const auto& building : info->buildings) add_setup_or_gfx(building.model_id);
    } else {
      skipped_cells_.insert(info_id);
    }
  }

  for (std::uint32_t id : interior_cell_ids(cell, landblock)) {
    auto env_cell = fetch<EnvCellUses>(cell, id, buffer_);
    if (!env_cell) {
      skipped_cells_.insert(id);
      continue;
    }
    // Each surface a cell lists counts one reference for that cell.
    for (std::uint16_t surface : env_cell->surfaces) add(slot_of(kCellSurfaceBase | surface), 1);
    for (std::uint32_t object : env_cell->static_object_ids) add_setup_or_gfx(object);
  }
}

void PolygonRefCounter::add_setup_or_gfx(std::uint32_t id) {
  switch (id >> 24) {
    case kSetupModelType:
      for (const auto& [slot, sides] : setup_slots(id)) add(slot, sides);
      break;
    case kGfxObjType:
      add_gfx(id);
      break;
    default:
      break;
  }
}

void PolygonRefCounter::add_gfx(std::uint32_t id) {
  for (const auto& [slot, sides] : gfx_slots(id)) add(slot, sides);
}

// recent_ is a small direct-mapped front to tallies_, indexed by id modulo its size. A non-null
// tally is required before the id is compared, so an unused entry is never taken for a hit.
template <class Make>
const PolygonRefCounter::SlotTally& PolygonRefCounter::TallyCache::find_or_make(std::uint32_t id, Make make) {
  Recent& recent = recent_[id % recent_.size()];
  if (recent.tally != nullptr && recent.id == id) return *recent.tally;
  auto [it, fresh] = tallies_.try_emplace(id);
  // make runs only for an id not seen before; its result, empty when decoding failed, is kept and
  // returned from then on.
  if (fresh) it->second = make(id);
  recent = {id, &it->second};
  return it->second;
}

// A setup's tally is the merged sum of its parts' graphics tallies; a part listed twice is counted
// twice.
const PolygonRefCounter::SlotTally& PolygonRefCounter::setup_slots(std::uint32_t id) {
  return setup_slots_.find_or_make(id, [this](std::uint32_t setup_id) {
    SlotTally summed;
    const std::vector<std::uint32_t>* parts = objects_->setup_parts(setup_id, buffer_);
    if (parts == nullptr) return summed;
    // Parts are not classified: each is read as a graphics object.
    for (std::uint32_t part : *parts) {
      const SlotTally& tally = gfx_slots(part);
      summed.insert(summed.end(), tally.begin(), tally.end());
    }
    sum_by_key(summed);
    return summed;
  });
}

const PolygonRefCounter::SlotTally& PolygonRefCounter::gfx_slots(std::uint32_t id) {
  return gfx_slots_.find_or_make(id, [this](std::uint32_t gfx_id) {
    SlotTally slots;
    if (const PortalObjects::GfxTally* tally = objects_->gfx(gfx_id, buffer_)) {
      for (const auto& [surface, sides] : *tally) slots.emplace_back(slot_of(surface), sides);
    }
    return slots;
  });
}

// Gives each distinct surface a dense slot index; slot_surface_ and slot_refs_ grow together, one
// element per slot.
std::uint32_t PolygonRefCounter::slot_of(std::uint32_t surface) {
  auto new_slot = [&] {
    slot_surface_.push_back(surface);
    slot_refs_.push_back(0);
    return static_cast<std::uint32_t>(slot_surface_.size() - 1);
  };
  // Every surface an interior cell names lies in one run of 65,536 ids, met
  // once per cell surface: a table beats hashing there.
  if ((surface & 0xFFFF0000) == kCellSurfaceBase) {
    if (cell_surface_slots_.empty()) cell_surface_slots_.resize(0x10000);
    std::uint32_t& entry = cell_surface_slots_[surface & 0xFFFF];
    // Entries hold slot + 1 so that 0 means unassigned: the first cell surface seen gets slot 0,
    // stored as 1 and returned as 0.
    if (entry == 0) entry = new_slot() + 1;
    return entry - 1;
  }
  const auto [it, fresh] = slots_.try_emplace(surface, 0);
  if (fresh) it->second = new_slot();
  return it->second;
}

// A slot joins touched_ when its count first leaves zero, so take visits only slots used since the
// last take.
void PolygonRefCounter::add(std::uint32_t slot, std::uint64_t refs) {
  if (slot_refs_[slot] == 0) touched_.push_back(slot);
  slot_refs_[slot] += refs;
}

// Pairs compare by surface id first, so the sorted tally is ordered by surface.
LandblockTally PolygonRefCounter::take() {
  LandblockTally tally;
  tally.reserve(touched_.size());
  for (std::uint32_t slot : touched_) {
    tally.emplace_back(slot_surface_[slot], slot_refs_[slot]);
    slot_refs_[slot] = 0;
  }
  touched_.clear();
  std::ranges::sort(tally);
  return tally;
}

// Each helper builds a fresh counter, so no decoded object or slot is shared between calls.
PolygonRefCounts count_polygon_refs_in_landblock(const DatDatabase& portal, const DatDatabase& cell,
                                                 std::uint16_t landblock) {
  PolygonRefCounts counts;
  PolygonRefCounter(portal).count_landblock(cell, landblock, counts);
  return counts;
}

void count_polygon_refs_in_setup_or_gfx(const DatDatabase& portal, std::uint32_t id, PolygonRefCounts& counts) {
  PolygonRefCounter(portal).count_setup_or_gfx(id, counts);
}

void count_polygon_refs_in_gfx(const DatDatabase& portal, std::uint32_t id, PolygonRefCounts& counts) {
  PolygonRefCounter(portal).count_gfx(id, counts);
}

// Only ids the cell archive actually lists within the landblock's cell range are returned.
std::vector<std::uint32_t> interior_cell_ids(const DatDatabase& cell, std::uint16_t landblock) {
  const std::uint32_t base = std::uint32_t{landblock} << 16;
  std::vector<std::uint32_t> ids;
  for (const auto& entry : cell.entries().range(base | kFirstCellLow, base | kLastCellLow)) ids.push_back(entry.id);
  return ids;
}

}  // namespace tarnvale
