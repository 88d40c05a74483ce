/*
 * Turns a LandblockPlan into cell-archive records: one EnvCell per interior cell, numbered from
 * kFirstInteriorCell under the landblock's high 16 bits, then an optional landblock info record at
 * 0xFFFE. The cells form a ring of portals, a building with an entrance gets a door portal into
 * that cell, and planned damage cuts a record to half its bytes.
 */
#include "landblocks.hpp"

#include "geometry_records.hpp"

namespace tarnvale_gen {
namespace {

using tarnvale::testing::Bytes;
using tarnvale::testing::BuildingFields;
using tarnvale::testing::EnvCellFields;
using tarnvale::testing::LandblockInfoFields;

constexpr std::uint32_t kHasStaticObjects = 0x2;

// Halving an odd size drops the extra byte: a 101-byte record becomes 50 bytes.
Bytes cut_in_half(Bytes bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

std::uint16_t cell_number(std::size_t index) { return static_cast<std::uint16_t>(kFirstInteriorCell + index); }

// Each cell opens into the next (the last into the first) and sees it.
Bytes cell_record(std::uint32_t base, const LandblockPlan& plan, std::size_t index) {
  const CellPlan& cell = plan.cells[index];
  // The modulo wraps the last cell back to the first: with three cells, 0x0102 opens into 0x0100,
  // and a lone cell opens into itself.
  const std::uint16_t next = cell_number((index + 1) % plan.cells.size());
  EnvCellFields env{.id = base | cell_number(index), .flags = cell.static_objects.empty() ? 0u : kHasStaticObjects};
  // Only the low 16 bits of each surface id are kept, so 0x08000011 is stored as 0x0011.
  for (std::uint32_t surface : cell.surfaces) env.surfaces.push_back(static_cast<std::uint16_t>(surface & 0xFFFF));
  // Environment ids cycle 0 to 15 with the cell index, so cell 17 reuses environment 1.
  env.environment_id = static_cast<std::uint16_t>(index % 16);
  env.portals = {{.flags = 0, .polygon_id = 1, .other_cell_id = next}};
  env.visible_cells = {next};
  env.static_objects = cell.static_objects;
  return tarnvale::testing::env_cell_bytes(env);
}

Bytes info_record(std::uint32_t base, const LandblockPlan& plan) {
  LandblockInfoFields info{.id = base | 0xFFFE, .num_cells = static_cast<std::uint32_t>(plan.cells.size()),
                           .objects = plan.objects};
  for (const BuildingPlan& building : plan.buildings) {
    BuildingFields fields{.model_id = building.model, .num_leaves = 2};
    if (building.entrance) {
      const std::uint16_t door = *building.entrance;
      fields.portals = {{.flags = 1, .other_cell_id = door, .other_portal_id = 0, .stab_list = {door}}};
    }
    info.buildings.push_back(std::move(fields));
  }
  return tarnvale::testing::landblock_info_bytes(info);
}

}  // namespace

void add_landblock(tarnvale::testing::ArchiveSink& cell, const LandblockPlan& plan) {
  // Landblock 0xA9B4 gives base 0xA9B40000, so its first cell is 0xA9B40100 and its info record
  // 0xA9B4FFFE.
  const std::uint32_t base = std::uint32_t{plan.landblock} << 16;
  for (std::size_t i = 0; i < plan.cells.size(); ++i) {
    Bytes record = cell_record(base, plan, i);
    // truncated_cell is compared with each index, so at most one cell is damaged, and an index
    // past the last cell damages none.
    cell.add(base | cell_number(i), plan.truncated_cell == i ? cut_in_half(std::move(record)) : std::move(record));
  }
  if (plan.has_info) {
    Bytes record = info_record(base, plan);
    // Info is added after every cell, keeping the records in ascending identifier order.
    cell.add(base | 0xFFFE, plan.truncate_info ? cut_in_half(std::move(record)) : std::move(record));
  }
}

}  // namespace tarnvale_gen
