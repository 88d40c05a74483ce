#include "tarnvale/workbench/world/world_uses.hpp"

#include <algorithm>
#include <set>

#include "tarnvale/workbench/runtime/interrupt.hpp"
#include "tarnvale/workbench/runtime/parallel_for.hpp"
#include "tarnvale/dat/polygon_refs.hpp"

namespace tarnvale::workbench {

std::vector<std::uint16_t> world_landblocks(const DatDatabase& cell) {
  std::vector<std::uint16_t> landblocks;
  // The directory is sorted, so a landblock's records are adjacent.
  for (const DatFileEntry& entry : cell.entries()) {
    const std::uint32_t low = entry.id & 0xFFFF;
    const bool holds_geometry = low == kLandblockInfoLow || (low >= kFirstCellLow && low <= kLastCellLow);
    const auto landblock = static_cast<std::uint16_t>(entry.id >> 16);
    if (holds_geometry && (landblocks.empty() || landblocks.back() != landblock)) landblocks.push_back(landblock);
  }
  return landblocks;
}

std::vector<std::uint16_t> held_landblocks(const DatDatabase& cell) {
  std::vector<std::uint16_t> landblocks;
  for (const DatFileEntry& entry : cell.entries()) {
    const auto landblock = static_cast<std::uint16_t>(entry.id >> 16);
    if (landblocks.empty() || landblocks.back() != landblock) landblocks.push_back(landblock);
  }
  return landblocks;
}

tools::RunResult<WorldUses> count_world_uses(const DatDatabase& portal, const DatDatabase& cell,
                                             std::span<const std::uint16_t> landblocks, unsigned jobs,
                                             ProgressLine& progress) {
  // One decoding of each object for all workers; a counter each.
  PortalObjects objects(portal);
  std::vector<PolygonRefCounter> counters;
  counters.reserve(jobs);
  for (unsigned w = 0; w < jobs; ++w) counters.emplace_back(objects);

  WorldUses world;
  world.landblocks.resize(landblocks.size());
  parallel_for(landblocks.size(), jobs, [&](unsigned worker, std::size_t i) {
    world.landblocks[i] = {landblocks[i], counters[worker].count_landblock(cell, landblocks[i])};
    progress.advance();
  });
  if (interrupted()) return std::unexpected(interrupted_error());

  // Each worker records every failing cell record it meets, and every
  // record the world references is met by some worker: the union is the
  // same for any number of workers. The objects are shared.
  const std::set<std::uint32_t> missing = objects.missing();
  std::set<std::uint32_t> skipped = missing;
  for (const auto& counter : counters) skipped.insert(counter.skipped_cells().begin(), counter.skipped_cells().end());
  world.skipped.assign(skipped.begin(), skipped.end());

  world.portal_records = objects.size();
  world.portal_absent = static_cast<std::size_t>(
      std::ranges::count_if(missing, [&](std::uint32_t id) { return portal.entries().find(id) == nullptr; }));
  return world;
}

tools::RunResult<WorldUses> count_world_uses(const DatDatabase& portal, const DatDatabase& cell, unsigned jobs,
                                             std::ostream& err) {
  const std::vector<std::uint16_t> landblocks = world_landblocks(cell);
  ProgressLine progress(err, ProgressLine::stderr_is_terminal(), "landblocks", landblocks.size());
  return count_world_uses(portal, cell, landblocks, jobs, progress);
}

}  // namespace tarnvale::workbench
