#include "landblocks.hpp"

#include "byte_writer.hpp"
#include "geometry_records.hpp"

namespace tarnvale_gen {
namespace {

using tarnvale::testing::BuildingFields;
using tarnvale::testing::EnvCellFields;
using tarnvale::testing::LandblockInfoFields;

// A 9 x 9 height and terrain grid: the landblock's own record, which the
// tool does not read but a real cell archive always has.
std::vector<std::uint8_t> terrain(std::uint32_t id) {
  tarnvale::testing::ByteWriter w;
  w.u32(id).u32(0);
  for (int i = 0; i < 81; ++i) w.u16(static_cast<std::uint16_t>(i * 7));
  for (int i = 0; i < 81; ++i) w.u8(static_cast<std::uint8_t>(i * 3));
  return w.take();
}

template <class T>
T nth(const std::vector<T>& items, std::size_t i) {
  return items[i % items.size()];
}

}  // namespace

void add_landblock(tarnvale::testing::ArchiveBuilder& cell, const LandblockPlan& plan) {
  const std::uint32_t base = std::uint32_t{plan.landblock} << 16;
  cell.add(base | 0xFFFF, terrain(base | 0xFFFF), true);

  LandblockInfoFields info{.id = base | 0xFFFE, .num_cells = plan.cells, .objects = plan.objects};
  for (std::size_t i = 0; i < plan.buildings.size(); ++i) {
    info.buildings.push_back(BuildingFields{
        .model_id = plan.buildings[i],
        .num_leaves = 2,
        .portals = {{.flags = 1, .other_cell_id = static_cast<std::uint16_t>(0x100 + i), .other_portal_id = 0,
                     .stab_list = {0x100, 0x101, 0x102}}}});
  }
  cell.add(info.id, tarnvale::testing::landblock_info_bytes(info));

  for (std::uint32_t c = 0; c < plan.cells; ++c) {
    EnvCellFields env{.id = base | (0x100 + c), .flags = plan.cell_objects.empty() ? 0u : 0x2u};
    for (std::size_t k = 0; k < 3 && !plan.cell_surfaces.empty(); ++k) {
      env.surfaces.push_back(static_cast<std::uint16_t>(nth(plan.cell_surfaces, c * 3 + k) & 0xFFFF));
    }
    env.environment_id = static_cast<std::uint16_t>(c % 16);
    env.portals = {{.flags = 0, .polygon_id = 1, .other_cell_id = static_cast<std::uint16_t>(0x100 + (c + 1) % plan.cells)}};
    env.visible_cells = {static_cast<std::uint16_t>(0x100 + (c + 1) % plan.cells)};
    if (!plan.cell_objects.empty()) env.static_objects = {nth(plan.cell_objects, c)};
    cell.add(env.id, tarnvale::testing::env_cell_bytes(env));
  }
}

}  // namespace tarnvale_gen
