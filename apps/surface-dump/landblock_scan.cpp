/*
 * Counts how often each surface id is referenced in one landblock. The landblock info record
 * supplies placed objects and buildings, and each interior cell supplies its own surface list and
 * its static objects. Every placed id goes through RefCounter, which expands setup models into
 * their parts and tallies both sides of each graphics object's drawing polygons into a map the
 * caller owns. Decoded setups and graphics objects are cached per counter. Records that are absent
 * or fail to unpack add nothing rather than failing the count.
 */
#include "landblock_scan.hpp"

#include <ostream>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "tarnvale/dat/file_type/env_cell.hpp"
#include "tarnvale/dat/file_type/gfx_obj.hpp"
#include "tarnvale/dat/file_type/setup_model.hpp"
#include "tarnvale/dat/landblock.hpp"

namespace surface_dump {

namespace {

using tarnvale::DatDatabase;

constexpr std::uint32_t kGfxObjType = 0x01;
constexpr std::uint32_t kSetupModelType = 0x02;
constexpr std::uint32_t kLandblockInfoLow = 0xFFFE;
constexpr std::uint32_t kFirstCellLow = 0x0001;
constexpr std::uint32_t kLastCellLow = 0xFFFD;
// Cell surface lists hold 16-bit values, and each is widened into this range, so 0x0123 is counted
// as 0x08000123.
constexpr std::uint32_t kCellSurfaceBase = 0x08000000;

template <class Record>
std::optional<Record> fetch(const DatDatabase& archive, std::uint32_t id) {
  auto bytes = archive.get_file(id);
  if (!bytes) return std::nullopt;
  tarnvale::ByteCursor cursor(*bytes);
  auto record = Record::unpack(cursor);
  if (!record) return std::nullopt;
  return std::move(*record);
}

// Counts references into one tally. An object placed many times is decoded
// once: its contribution is kept and added again for every reference.
class RefCounter {
 public:
  RefCounter(const DatDatabase& portal, PolygonRefCounts& counts) : portal_(portal), counts_(counts) {}

  void setup_or_gfx(std::uint32_t id) {
    // The top byte selects the kind: 0x02000010 >> 24 is 2, a setup model.
    switch (id >> 24) {
      case kSetupModelType:
        // Parts go straight to gfx, so a part that is itself a setup model counts nothing.
        for (std::uint32_t part : setup_parts(id)) gfx(part);
        break;
      case kGfxObjType:
        gfx(id);
        break;
      default:
        break;
    }
  }

  void gfx(std::uint32_t id) {
    // The cached tally is added once per call, so an object placed three times with 5 sides on
    // surface S adds 15.
    for (const auto& [surface, n] : gfx_refs(id)) counts_[surface] += n;
  }

  void add(std::uint32_t surface) { counts_[surface] += 1; }

 private:
  using Tally = std::vector<std::pair<std::uint32_t, std::uint64_t>>;

  const std::vector<std::uint32_t>& setup_parts(std::uint32_t id) {
    // try_emplace inserts an empty entry before the fetch, so an id that fails to fetch or unpack
    // stays empty and is never fetched again.
    auto [it, fresh] = setup_cache_.try_emplace(id);
    if (fresh) {
      if (auto setup = fetch<tarnvale::SetupModel>(portal_, id)) it->second = std::move(setup->parts);
    }
    return it->second;
  }

  const Tally& gfx_refs(std::uint32_t id) {
    auto [it, fresh] = gfx_cache_.try_emplace(id);
    if (fresh) {
      if (auto gfx = fetch<tarnvale::GfxObj>(portal_, id)) it->second = tally(*gfx);
    }
    return it->second;
  }

  // Both sides of every drawing polygon; an index outside the surface list
  // (negative included) or a surface id of 0 counts nothing.
  static Tally tally(const tarnvale::GfxObj& gfx) {
    std::map<std::uint32_t, std::uint64_t> refs;
    auto count_side = [&](std::int16_t index) {
      // The sign test comes before the cast, which would otherwise turn a negative index into a
      // huge one.
      if (index < 0 || static_cast<std::size_t>(index) >= gfx.surfaces.size()) return;
      const std::uint32_t surface = gfx.surfaces[static_cast<std::size_t>(index)];
      if (surface != 0) refs[surface] += 1;
    };
    // A polygon whose two sides name the same surface counts twice.
    for (const auto& [polygon_id, polygon] : gfx.drawing_polygons) {
      count_side(polygon.pos_surface);
      count_side(polygon.neg_surface);
    }
    return {refs.begin(), refs.end()};
  }

  const DatDatabase& portal_;
  PolygonRefCounts& counts_;
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> setup_cache_;
  std::unordered_map<std::uint32_t, Tally> gfx_cache_;
};

}  // namespace

std::vector<std::uint32_t> interior_cell_ids(const DatDatabase& cell, std::uint16_t landblock) {
  // Landblock 0xA9B4 gives base 0xA9B40000, so the info record sits at 0xA9B4FFFE and interior
  // cells lie between 0xA9B40001 and 0xA9B4FFFD.
  const std::uint32_t base = std::uint32_t{landblock} << 16;
  std::vector<std::uint32_t> ids;
  for (const auto& entry : cell.entries().range(base | kFirstCellLow, base | kLastCellLow)) ids.push_back(entry.id);
  return ids;
}

PolygonRefCounts count_polygon_refs_in_landblock(const DatDatabase& portal, const DatDatabase& cell,
                                                 std::uint16_t landblock) {
  PolygonRefCounts counts;
  RefCounter counter(portal, counts);
  const std::uint32_t base = std::uint32_t{landblock} << 16;

  // A missing or unreadable info record skips only the objects and buildings; the interior cells
  // below are still counted.
  if (auto bytes = cell.get_file(base | kLandblockInfoLow)) {
    if (auto info = tarnvale::LandblockInfo::unpack(*bytes)) {
      for (const auto& object : info->objects) counter.setup_or_gfx(object.id);
      for (const auto& building : info->buildings) counter.setup_or_gfx(building.model_id);
    }
  }

  for (std::uint32_t id : interior_cell_ids(cell, landblock)) {
    auto env_cell = fetch<tarnvale::EnvCell>(cell, id);
    if (!env_cell) continue;
    for (std::uint16_t surface : env_cell->surfaces) counter.add(kCellSurfaceBase | surface);
    for (const auto& stab : env_cell->static_objects) counter.setup_or_gfx(stab.stab_id);
  }
  return counts;
}

void count_polygon_refs_in_setup_or_gfx(const DatDatabase& portal, std::uint32_t id, PolygonRefCounts& counts) {
  // Each call builds a fresh counter, so no cache is shared between calls, while counts keeps
  // accumulating across them.
  RefCounter(portal, counts).setup_or_gfx(id);
}

void count_polygon_refs_in_gfx(const DatDatabase& portal, std::uint32_t id, PolygonRefCounts& counts) {
  RefCounter(portal, counts).gfx(id);
}

RunResult<void> scan_stage(const Cli& cli, const DatDatabase& portal, std::uint32_t did, std::uint16_t landblock,
                           std::ostream& out, std::ostream& err) {
  // Progress lines go to err and are flushed before each slow step, so they show while it runs.
  fmt::print(err, "Loading cell dat: {}\n", cli.cell_dat.string());
  err.flush();
  auto cell = DatDatabase::open(cli.cell_dat);
  if (!cell) return std::unexpected(RunError(cell.error()));

  fmt::print(err, "Counting polygon refs in landblock 0x{:04X}…\n", landblock);
  err.flush();
  const auto counts = count_polygon_refs_in_landblock(portal, *cell, landblock);
  const auto found = counts.find(did);
  const std::uint64_t n = found == counts.end() ? 0 : found->second;

  fmt::print(out, "--- Sample uses ---\n");
  fmt::print(out, "Polygons in LB 0x{:04X} referencing 0x{:08X}: {}\n", landblock, did, n);
  out.flush();
  return {};
}

}  // namespace surface_dump
