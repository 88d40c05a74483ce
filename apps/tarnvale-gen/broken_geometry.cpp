/*
 * Damages a generated test world in known ways. It writes a truncated graphics object and a setup
 * model with a missing part into the portal archive. It then marks landblock plans to cut records
 * short and to carry the broken objects. The returned list names each record that a world-wide
 * polygon count should skip, and it lists only damage that was actually planted.
 */
#include "broken_geometry.hpp"

#include <utility>

#include "geometry.hpp"

namespace tarnvale_gen {
namespace {

// Identifiers of the right type that no allocator reaches.
constexpr std::uint32_t kMissingObject = 0x01FFFF01;
constexpr std::uint32_t kMissingPart = 0x01FFFF02;
constexpr std::uint32_t kPlacementsEach = 3;

// A landblock chosen at random among those the test accepts; none when there is none.
template <class Accept>
LandblockPlan* pick(std::vector<LandblockPlan>& plans, Random& random, Accept accept) {
  std::vector<LandblockPlan*> candidates;
  for (auto& plan : plans) {
    if (accept(plan)) candidates.push_back(&plan);
  }
  // Repeated calls can return the same plan, so several placements may share one landblock.
  return candidates.empty() ? nullptr : candidates[random.below(static_cast<std::uint32_t>(candidates.size()))];
}

}  // namespace

BrokenObjects add_broken_objects(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids, std::uint32_t surface) {
  const std::uint32_t truncated = ids.gfx_obj();
  std::vector<std::uint8_t> record = gfx_obj_record(truncated, {surface}, 6);
  // Keeping half of the encoded bytes leaves a record that ends early.
  record.resize(record.size() / 2);
  portal.add(truncated, std::move(record));

  const std::uint32_t whole_part = add_gfx_obj(portal, ids, {surface}, 4);
  const std::uint32_t setup = add_setup(portal, ids, {whole_part, kMissingPart});
  return {kMissingObject, truncated, setup, kMissingPart};
}

std::vector<SkippedRecord> plant_broken_geometry(std::vector<LandblockPlan>& plans, const BrokenObjects& broken,
                                                 std::uint16_t keep_whole, Random random) {
  std::vector<SkippedRecord> skipped;
  const auto with_cells = [&](const LandblockPlan& p) {
    // Excluding plans already damaged keeps the truncated info and the truncated cell on two
    // different landblocks.
    return p.landblock != keep_whole && !p.cells.empty() && !p.truncated_cell && !p.truncate_info;
  };

  if (LandblockPlan* plan = pick(plans, random, [&](const LandblockPlan& p) { return with_cells(p) && p.has_info; })) {
    plan->truncate_info = true;
    // Landblock 0x1234 gives info id 0x1234FFFE.
    skipped.push_back({std::uint32_t{plan->landblock} << 16 | 0xFFFE, "truncated-info"});
  }
  if (LandblockPlan* plan = pick(plans, random, with_cells)) {
    plan->truncated_cell = random.below(static_cast<std::uint32_t>(plan->cells.size()));
    const auto low = static_cast<std::uint32_t>(kFirstInteriorCell + *plan->truncated_cell);
    skipped.push_back({std::uint32_t{plan->landblock} << 16 | low, "truncated-cell"});
  }

  const auto placeable = [&](const LandblockPlan& p) {
    // Landblocks whose info is cut short are left out, since objects added to them would sit on a
    // record that ends early.
    return p.landblock != keep_whole && p.has_info && !p.truncate_info;
  };
  // The object placed, and the record a count then skips.
  const std::pair<std::uint32_t, SkippedRecord> placements[] = {
      {broken.missing_object, {broken.missing_object, "missing-object"}},
      {broken.truncated_gfx_obj, {broken.truncated_gfx_obj, "truncated-gfx-obj"}},
      {broken.setup_missing_part, {broken.missing_part, "missing-part"}}};
  for (const auto& [object, record] : placements) {
    bool anywhere = false;
    for (std::uint32_t n = 0; n < kPlacementsEach; ++n) {
      if (LandblockPlan* plan = pick(plans, random, placeable)) {
        plan->objects.push_back(object);
        anywhere = true;
      }
    }
    // A reason is listed only when at least one of the three tries found a landblock.
    if (anywhere) skipped.push_back(record);
  }
  return skipped;
}

}  // namespace tarnvale_gen
