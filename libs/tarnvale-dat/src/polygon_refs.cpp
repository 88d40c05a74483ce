#include "tarnvale/dat/polygon_refs.hpp"

#include <optional>

#include "tarnvale/dat/file_type/env_cell.hpp"
#include "tarnvale/dat/file_type/gfx_obj.hpp"
#include "tarnvale/dat/file_type/setup_model.hpp"
#include "tarnvale/dat/landblock.hpp"

namespace tarnvale {

namespace {

constexpr std::uint32_t kGfxObjType = 0x01;
constexpr std::uint32_t kSetupModelType = 0x02;

template <class Record>
std::optional<Record> fetch(const DatDatabase& archive, std::uint32_t id) {
  auto bytes = archive.get_file(id);
  if (!bytes) return std::nullopt;
  ByteCursor cursor(*bytes);
  auto record = Record::unpack(cursor);
  if (!record) return std::nullopt;
  return std::move(*record);
}

std::optional<LandblockInfo> fetch_landblock_info(const DatDatabase& cell, std::uint32_t id) {
  auto bytes = cell.get_file(id);
  if (!bytes) return std::nullopt;
  auto info = LandblockInfo::unpack(*bytes);
  if (!info) return std::nullopt;
  return std::move(*info);
}

}  // namespace

void PolygonRefCounter::count_landblock(const DatDatabase& cell, std::uint16_t landblock, PolygonRefCounts& counts) {
  const std::uint32_t base = std::uint32_t{landblock} << 16;

  // A landblock without an info record is normal (cells only); one that is
  // listed but does not read is damage.
  const std::uint32_t info_id = base | kLandblockInfoLow;
  if (cell.entries().find(info_id) != nullptr) {
    if (auto info = fetch_landblock_info(cell, info_id)) {
      for (const auto& object : info->objects) count_setup_or_gfx(object.id, counts);
      for (const auto& building : info->buildings) count_setup_or_gfx(building.model_id, counts);
    } else {
      skipped_.insert(info_id);
    }
  }

  for (std::uint32_t id : interior_cell_ids(cell, landblock)) {
    auto env_cell = fetch<EnvCell>(cell, id);
    if (!env_cell) {
      skipped_.insert(id);
      continue;
    }
    for (std::uint16_t surface : env_cell->surfaces) counts[kCellSurfaceBase | surface] += 1;
    for (const auto& stab : env_cell->static_objects) count_setup_or_gfx(stab.stab_id, counts);
  }
}

void PolygonRefCounter::count_setup_or_gfx(std::uint32_t id, PolygonRefCounts& counts) {
  switch (id >> 24) {
    case kSetupModelType:
      // Parts are not classified: each is read as a graphics object.
      for (std::uint32_t part : setup_parts(id)) count_gfx(part, counts);
      break;
    case kGfxObjType:
      count_gfx(id, counts);
      break;
    default:
      break;
  }
}

void PolygonRefCounter::count_gfx(std::uint32_t id, PolygonRefCounts& counts) {
  for (const auto& [surface, n] : gfx_tally(id)) counts[surface] += n;
}

const std::vector<std::uint32_t>& PolygonRefCounter::setup_parts(std::uint32_t id) {
  auto [it, fresh] = setup_cache_.try_emplace(id);
  if (fresh) {
    if (auto setup = fetch<SetupModel>(portal_, id)) {
      it->second = std::move(setup->parts);
    } else {
      skipped_.insert(id);
    }
  }
  return it->second;
}

const PolygonRefCounter::Tally& PolygonRefCounter::gfx_tally(std::uint32_t id) {
  auto [it, fresh] = gfx_cache_.try_emplace(id);
  if (!fresh) return it->second;
  auto gfx = fetch<GfxObj>(portal_, id);
  if (!gfx) {
    skipped_.insert(id);
    return it->second;
  }
  // Both sides of every drawing polygon; an index outside the surface list
  // (negative included) or a surface id of 0 counts nothing.
  std::map<std::uint32_t, std::uint64_t> refs;
  auto count_side = [&](std::int16_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= gfx->surfaces.size()) return;
    const std::uint32_t surface = gfx->surfaces[static_cast<std::size_t>(index)];
    if (surface != 0) refs[surface] += 1;
  };
  for (const auto& [polygon_id, polygon] : gfx->drawing_polygons) {
    count_side(polygon.pos_surface);
    count_side(polygon.neg_surface);
  }
  it->second.assign(refs.begin(), refs.end());
  return it->second;
}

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

std::vector<std::uint32_t> interior_cell_ids(const DatDatabase& cell, std::uint16_t landblock) {
  const std::uint32_t base = std::uint32_t{landblock} << 16;
  std::vector<std::uint32_t> ids;
  for (const auto& entry : cell.entries().range(base | kFirstCellLow, base | kLastCellLow)) ids.push_back(entry.id);
  return ids;
}

}  // namespace tarnvale
