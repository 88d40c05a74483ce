// The world count: which landblocks it scans, what it counts in each, the
// records it skips, and the totals and tables made from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <fmt/format.h>

#include "archive_builder.hpp"
#include "geometry_records.hpp"
#include "tarnvale/workbench/world/surface_totals.hpp"
#include "tarnvale/dat/polygon_refs.hpp"
#include "temp_dir.hpp"
#include "use_world.hpp"
#include "world/uses_summary.hpp"
#include "world/uses_table.hpp"
#include "tarnvale/workbench/world/world_uses.hpp"

namespace tarnvale::workbench {
namespace {

using namespace tarnvale::testing::use_world;
using Refs = std::vector<std::pair<std::uint32_t, std::uint64_t>>;

// dir is declared before the databases, so it is built before they open and, by reverse
// destruction order, outlives them.
struct OpenWorld {
  tarnvale::testing::TempDir dir;
  std::optional<DatDatabase> portal, cell;

  // The fixture must be written before either archive is opened.
  OpenWorld() {
    write(dir.path());
    portal.emplace(*DatDatabase::open(dir / "client_portal.dat"));
    cell.emplace(*DatDatabase::open(dir / "client_cell_1.dat"));
  }
};

// Progress goes to a local stream that is then dropped, and the count covers every landblock
// world_landblocks returns; value() extracts the result of a successful count.
WorldUses count_all(const OpenWorld& w, unsigned jobs) {
  std::ostringstream err;
  ProgressLine progress(err, false, "landblocks", 0);
  return count_world_uses(*w.portal, *w.cell, world_landblocks(*w.cell), jobs, progress).value();
}

TEST(WorldLandblocks, InfoOrCellsMakeALandblockTerrainOrLowHalfZeroDoNot) {
  OpenWorld w;
  // The terrain landblocks are exactly the fixture's list, in its order.
  EXPECT_EQ(world_landblocks(*w.cell), kLandblocks);
}

TEST(WorldLandblocks, AnyRecordMakesALandblockHeld) {
  OpenWorld w;
  std::vector<std::uint16_t> held = kLandblocks;
  // held_landblocks also includes 0x1238 and 0x1239, which world_landblocks leaves out; they go
  // before the last element so the list stays ascending.
  held.insert(held.end() - 1, {0x1238, 0x1239});  // before 0xFFFF
  EXPECT_EQ(held_landblocks(*w.cell), held);
}

TEST(CountWorldUses, EveryLandblockAsTheSingleScanCountsItOnAnyNumberOfWorkers) {
  OpenWorld w;
  // Worked out by hand from the fixture's description (use_world.hpp).
  const std::vector<std::pair<std::uint16_t, Refs>> expected = {
      {0x0000, {{kS1, 1}, {kS2, 1}}},
      {0x1234, {{kS1, 7}, {kS2, 6}, {kS3, 12}, {kS4, 2}}},
      {0x1235, {{kS1, 2}, {kS2, 3}, {kS3, 3}}},
      {0x1236, {{kS1, 1}}},
      {0x1237, {}},
      {0xFFFF, {{kS3, 3}}},
  };
  // The same expectations must hold for 1, 2 and 5 workers, so sharing landblocks among workers
  // changes neither the result nor its ascending order.
  for (unsigned jobs : {1u, 2u, 5u}) {
    const WorldUses world = count_all(w, jobs);
    ASSERT_EQ(world.landblocks.size(), expected.size()) << jobs;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const LandblockUses& got = world.landblocks[i];
      EXPECT_EQ(got.landblock, expected[i].first) << jobs;
      EXPECT_EQ(got.refs, expected[i].second) << std::hex << got.landblock << " jobs " << jobs;
      // Every row must also equal a separate count of that one landblock.
      const PolygonRefCounts single = count_polygon_refs_in_landblock(*w.portal, *w.cell, got.landblock);
      EXPECT_EQ(got.refs, Refs(single.begin(), single.end())) << std::hex << got.landblock;
    }
    // The skipped records must not depend on the number of workers.
    EXPECT_EQ(world.skipped, kSkipped) << jobs;
    // G1 to G4 and P1 to P4 are looked up; G4 and P4 are not in the archive
    // (G3 and P3 are, damaged).
    EXPECT_EQ(world.portal_records, 8u) << jobs;
    EXPECT_EQ(world.portal_absent, 2u) << jobs;
  }
}

// Enough landblocks, each with its own damaged records, that every worker
// gets a share: the skipped records must still be all of them.
TEST(CountWorldUses, SkippedRecordsDoNotDependOnHowLandblocksAreShared) {
  tarnvale::testing::TempDir dir;
  tarnvale::testing::ArchiveBuilder cell({256, 61, false, 1});
  std::vector<std::uint32_t> expected;
  // Landblocks from 0x2000, so that no cell id is also an object id.
  for (std::uint32_t lb = 0x2000; lb < 0x2000 + 3000; ++lb) {
    tarnvale::testing::LandblockInfoFields info;
    info.objects = {0x01000000 | lb};  // missing from the empty portal archive
    cell.add(lb << 16 | 0xFFFE, tarnvale::testing::landblock_info_bytes(info));
    cell.add(lb << 16 | 0x0100, {1, 2, 3});  // not a cell record
    // Two skipped ids per landblock, 6000 in all; sorted, because world.skipped is compared as an
    // ascending list.
    expected.insert(expected.end(), {0x01000000 | lb, lb << 16 | 0x0100});
  }
  std::ranges::sort(expected);
  cell.build().write(dir / "cell.dat");
  tarnvale::testing::ArchiveBuilder().build().write(dir / "portal.dat");
  const auto portal = DatDatabase::open(dir / "portal.dat");
  const auto cell_db = DatDatabase::open(dir / "cell.dat");
  ASSERT_TRUE(portal && cell_db);

  for (unsigned jobs : {1u, 2u, 4u}) {
    std::ostringstream err;
    ProgressLine progress(err, false, "landblocks", 0);
    const WorldUses world = count_world_uses(*portal, *cell_db, world_landblocks(*cell_db), jobs, progress).value();
    EXPECT_EQ(world.landblocks.size(), 3000u);
    // Equal to the sorted list for every worker count, so skipped records are merged in one order
    // however landblocks are shared.
    EXPECT_EQ(world.skipped, expected) << jobs;
  }
}

TEST(SurfaceTotals, SumsCountsLandblocksAndPicksTheLowestTopOnATie) {
  const std::vector<LandblockUses> landblocks = {
      {0x0001, {{0x08000001, 4}, {0x08000002, 1}}},
      {0x0002, {}},
      {0x0003, {{0x08000001, 4}, {0x08000003, 5}}},
      {0x0004, {{0x08000002, 2}, {0x08000003, 1}, {0x08000004, 1}}},
  };
  // Empty landblock 0x0002 adds nothing. 0x08000001 totals 4 + 4 = 8 over 2 landblocks and ties at
  // 4, so the lower landblock 0x0001 is its top; 0x08000003 is 5 + 1 = 6, with 0x0003 on top.
  const std::vector<SurfaceTotal> totals = surface_totals(landblocks);
  ASSERT_EQ(totals.size(), 4u);
  // 8 and 6 twice (ascending surface between equals), then 1.
  const std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t, std::uint16_t, std::uint64_t>> expected = {
      {0x08000001, 8, 2, 0x0001, 4},
      {0x08000003, 6, 2, 0x0003, 5},
      {0x08000002, 3, 2, 0x0004, 2},
      {0x08000004, 1, 1, 0x0004, 1},
  };
  for (std::size_t i = 0; i < totals.size(); ++i) {
    const SurfaceTotal& t = totals[i];
    EXPECT_EQ(std::tuple(t.surface, t.refs, t.landblocks, t.top_landblock, t.top_refs), expected[i]) << i;
  }
  EXPECT_TRUE(surface_totals({}).empty());
}

TEST(VersionMismatchWarning, OnlyWhenMoreThanATenthOfTheReferencedRecordsAreAbsent) {
  struct Case {
    std::size_t absent, records;
    bool warns;
  };
  // More than a tenth is required: 5 of 50 is exactly a tenth and stays silent, 6 of 50 warns, 1
  // of 1 warns, and 0 of 0 does not.
  for (const Case& c : std::vector<Case>{{0, 0, false}, {0, 50, false}, {5, 50, false}, {6, 50, true}, {1, 1, true}}) {
    WorldUses world;
    world.portal_absent = c.absent;
    world.portal_records = c.records;
    const std::string warning = version_mismatch_warning(world);
    EXPECT_EQ(!warning.empty(), c.warns) << c.absent << " of " << c.records;
    if (c.warns) {
      EXPECT_TRUE(warning.starts_with(fmt::format("Warning: {} of the {} portal records", c.absent, c.records)))
          << warning;
    }
  }
}

TEST(UsesTables, HexIdentifiersUpperCaseAndFixedWidth) {
  const std::vector<LandblockUses> landblocks = {
      {0x0001, {{0x0000ABCD, 2}, {0x08000FFF, 1}}},
      {0x00A0, {}},
      {0xFFFF, {{0x08000001, 18446744073709551615u}}},
  };
  // Landblocks print as 4 upper-case hex digits and surfaces as 8; 0x00A0 has no refs and yields
  // no row, and the largest 64-bit count prints in full.
  EXPECT_EQ(by_landblock_csv(landblocks),
            "landblock,surface,refs\n"
            "0x0001,0x0000ABCD,2\n"
            "0x0001,0x08000FFF,1\n"
            "0xFFFF,0x08000001,18446744073709551615\n");
  EXPECT_EQ(by_surface_csv(std::vector<SurfaceTotal>{{0x080000AB, 12, 3, 0x00B4, 7}}),
            "surface,refs,landblocks,top_landblock,top_refs\n0x080000AB,12,3,0x00B4,7\n");
  // With no landblocks, only the header line is produced.
  EXPECT_EQ(by_landblock_csv({}), "landblock,surface,refs\n");
}

}  // namespace
}  // namespace tarnvale::workbench
