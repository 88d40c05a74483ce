// The floor of `tarnvale uses`: every record the world count needs,
// fetched once with get_file and never unpacked. Opening both archives
// (their directories) is part of it, as it is of the tool.
//
// usage: uses_floor --plan PORTAL CELL   prints the portal records the world
//                                        reaches (unpacks; run once, untimed)
//        uses_floor PORTAL CELL PLAN     the floor: every landblock info and
//                                        interior cell record, then every
//                                        portal record in PLAN
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/file_type/env_cell.hpp"
#include "tarnvale/dat/file_type/setup_model.hpp"
#include "tarnvale/dat/landblock.hpp"
#include "tarnvale/dat/polygon_refs.hpp"

namespace {

using tarnvale::DatDatabase;

bool is_landblock_record(std::uint32_t id) {
  const std::uint32_t low = id & 0xFFFF;
  return low == tarnvale::kLandblockInfoLow || (low >= tarnvale::kFirstCellLow && low <= tarnvale::kLastCellLow);
}

// The objects placed by the cell archive, then the parts of the setups
// among them: what a world count reads from the portal archive.
std::set<std::uint32_t> reached_portal_records(const DatDatabase& portal, const DatDatabase& cell) {
  std::set<std::uint32_t> placed;
  for (const auto& entry : cell.entries()) {
    if (!is_landblock_record(entry.id)) continue;
    auto bytes = cell.get_file(entry.id);
    if (!bytes) continue;
    if ((entry.id & 0xFFFF) == tarnvale::kLandblockInfoLow) {
      if (auto info = tarnvale::LandblockInfo::unpack(*bytes)) {
        for (const auto& object : info->objects) placed.insert(object.id);
        for (const auto& building : info->buildings) placed.insert(building.model_id);
      }
    } else {
      tarnvale::ByteCursor cursor(*bytes);
      if (auto env_cell = tarnvale::EnvCell::unpack(cursor)) {
        for (const auto& stab : env_cell->static_objects) placed.insert(stab.stab_id);
      }
    }
  }
  std::set<std::uint32_t> reached;
  for (std::uint32_t id : placed) {
    if (id >> 24 == 0x01) reached.insert(id);
    if (id >> 24 != 0x02) continue;
    reached.insert(id);
    auto bytes = portal.get_file(id);
    if (!bytes) continue;
    tarnvale::ByteCursor cursor(*bytes);
    if (auto setup = tarnvale::SetupModel::unpack(cursor)) reached.insert(setup->parts.begin(), setup->parts.end());
  }
  return reached;
}

int usage() {
  std::fprintf(stderr, "usage: uses_floor --plan PORTAL CELL | uses_floor PORTAL CELL PLAN\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return usage();
  const bool plan_mode = std::string(argv[1]) == "--plan";
  auto portal = DatDatabase::open(plan_mode ? argv[2] : argv[1]);
  auto cell = DatDatabase::open(plan_mode ? argv[3] : argv[2]);
  if (!portal || !cell) return 1;

  if (plan_mode) {
    for (std::uint32_t id : reached_portal_records(*portal, *cell)) std::printf("0x%08X\n", id);
    return 0;
  }

  std::size_t records = 0, bytes = 0;
  auto fetch = [&](const DatDatabase& archive, std::uint32_t id) {
    if (auto data = archive.get_file(id)) {
      ++records;
      bytes += data->size();
    }
  };
  for (const auto& entry : cell->entries()) {
    if (is_landblock_record(entry.id)) fetch(*cell, entry.id);
  }
  std::ifstream plan(argv[3]);
  for (std::string line; std::getline(plan, line);) fetch(*portal, static_cast<std::uint32_t>(std::stoul(line, nullptr, 16)));
  std::printf("%zu records, %zu bytes\n", records, bytes);
  return 0;
}
