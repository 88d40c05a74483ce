/*
 * Tests the polygon reference counters and the scan stage built on them. Each test writes portal
 * and cell archives into a temporary directory with ArchiveBuilder, reopens them and compares
 * PolygonRefCounts, a map from surface id to how many polygon sides name that surface.
 * count_polygon_refs_in_gfx counts one graphics object's drawing polygons, and
 * count_polygon_refs_in_setup_or_gfx chooses a graphics object or a setup by the id's top byte.
 * count_polygon_refs_in_landblock adds up objects, buildings and the cells that interior_cell_ids
 * finds; missing or broken records add nothing and the rest still count. scan_stage is checked for
 * its progress text, its count line and a missing cell archive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "archive_builder.hpp"
#include "geometry_records.hpp"
#include "scan_stage.hpp"
#include "tarnvale/dat/polygon_refs.hpp"
#include "temp_dir.hpp"

namespace surface_dump {
namespace {

using tarnvale::count_polygon_refs_in_gfx;
using tarnvale::count_polygon_refs_in_landblock;
using tarnvale::count_polygon_refs_in_setup_or_gfx;
using tarnvale::DatDatabase;
using tarnvale::interior_cell_ids;
using tarnvale::PolygonRefCounts;
using tarnvale::tools::render_run_error;
using tarnvale::tools::RunResult;
using tarnvale::testing::Bytes;
using tarnvale::testing::GfxObjFields;
using tarnvale::testing::simple_gfx_obj;
using Files = std::vector<std::pair<std::uint32_t, Bytes>>;

constexpr std::uint32_t kS = 0x08000101;
constexpr std::uint32_t kT = 0x08000202;

// A portal and a cell archive written to disk and opened again.
struct Archives {
  // Declared before the databases, so it is destroyed after them: members are destroyed in reverse
  // order, and the databases go before their directory.
  tarnvale::testing::TempDir dir;
  std::optional<DatDatabase> portal;
  std::optional<DatDatabase> cell;

  // Both archives are built even from an empty file list, so tests can dereference portal and
  // cell.
  Archives(const Files& portal_files, const Files& cell_files) {
    portal = open(portal_files, "portal.dat");
    cell = open(cell_files, "cell.dat");
  }

  DatDatabase open(const Files& files, const char* name) {
    tarnvale::testing::ArchiveBuilder builder({256, 4, true, 7});
    for (const auto& [id, bytes] : files) builder.add(id, bytes);
    builder.build().write(dir / name);
    auto db = DatDatabase::open(dir / name);
    EXPECT_TRUE(db) << db.error().message();
    return std::move(*db);
  }
};

// One vertex (id 0) and one polygon per (pos, neg) pair, with ids counting up from 0, sides mode 1
// and three references to vertex 0. Flag 0x1 adds each polygon to the physics list and 0x2 to the
// drawing list; the default is drawing only.
Bytes gfx_with_polygons(std::vector<std::uint32_t> surfaces, std::vector<std::pair<std::int16_t, std::int16_t>> sides,
                        std::uint32_t flags = 0x2) {
  GfxObjFields fields;
  fields.flags = flags;
  fields.surfaces = std::move(surfaces);
  fields.vertices = {{0, 0}};
  std::uint16_t id = 0;
  for (auto [pos, neg] : sides) {
    tarnvale::testing::PolygonFields p{id++, 0, 1, pos, neg, {0, 0, 0}};
    if (flags & 0x1) fields.physics_polygons.push_back(p);
    if (flags & 0x2) fields.drawing_polygons.push_back(p);
  }
  return tarnvale::testing::gfx_obj_bytes(fields);
}

Bytes setup_with_parts(std::vector<std::uint32_t> parts) {
  tarnvale::testing::SetupModelFields fields;
  fields.parts = std::move(parts);
  return tarnvale::testing::setup_model_bytes(fields);
}

Bytes cell_record(std::vector<std::uint16_t> surfaces, std::vector<std::uint32_t> statics = {}) {
  tarnvale::testing::EnvCellFields fields;
  // Flag 0x2 is set only when static objects are given, so a cell without them has no
  // static-object section.
  fields.flags = statics.empty() ? 0 : 0x2;
  fields.surfaces = std::move(surfaces);
  fields.static_objects = std::move(statics);
  return tarnvale::testing::env_cell_bytes(fields);
}

Bytes info_record(std::vector<std::uint32_t> objects, std::vector<std::uint32_t> buildings = {}) {
  tarnvale::testing::LandblockInfoFields fields;
  fields.objects = std::move(objects);
  // Each building gets one portal to cell 0x0100 with a single stab.
  for (auto id : buildings) fields.buildings.push_back({id, 0, {{0, 0x0100, 0, {1}}}});
  return tarnvale::testing::landblock_info_bytes(fields);
}

Bytes truncated(Bytes bytes) {
  // Dropping the last byte makes the record fail to parse as a whole; callers use it to stand for
  // a broken record.
  bytes.resize(bytes.size() - 1);
  return bytes;
}

// A fresh archive and empty counts, so the result holds only what this one object adds.
PolygonRefCounts gfx_counts(const Files& portal_files, std::uint32_t id) {
  Archives a(portal_files, {});
  PolygonRefCounts counts;
  count_polygon_refs_in_gfx(*a.portal, id, counts);
  return counts;
}

TEST(CountGfx, BothSidesOfEveryDrawingPolygonWithinTheSurfaceList) {
  struct Case {
    const char* what;
    Bytes gfx;
    PolygonRefCounts expected;
  };
  // Both sides count even though every polygon has sides mode 1, and an index counts only when it
  // lies inside the surface list and names a non-zero id. Worked: sides (0,1) and (1,1) over two
  // surfaces give kS once and kT three times. (1,0) over one surface counts only the 0, and with
  // both sections only the drawing copy counts.
  const std::vector<Case> cases = {
      {"positive side only", gfx_with_polygons({kS}, {{0, -1}}), {{kS, 1}}},
      {"both sides on one surface", gfx_with_polygons({kS}, {{0, 0}}), {{kS, 2}}},
      {"two surfaces", gfx_with_polygons({kS, kT}, {{0, 1}, {1, 1}}), {{kS, 1}, {kT, 3}}},
      {"index equal to the list length", gfx_with_polygons({kS}, {{1, 0}}), {{kS, 1}}},
      {"negative indices", gfx_with_polygons({kS}, {{-5, -32768}}), {}},
      {"surface id 0 in the list", gfx_with_polygons({0, kS}, {{0, 1}, {0, 0}}), {{kS, 1}}},
      {"physics polygons are not counted", gfx_with_polygons({kS}, {{0, 0}}, 0x1), {}},
      {"both sections: drawing only", gfx_with_polygons({kS}, {{0, -1}}, 0x3), {{kS, 1}}},
      {"broken record adds nothing", truncated(gfx_with_polygons({kS}, {{0, 0}})), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gfx_counts({{0x01000001, c.gfx}}, 0x01000001), c.expected) << c.what;
  }
  EXPECT_EQ(gfx_counts({}, 0x01000001), PolygonRefCounts{}) << "missing object";
}

TEST(CountGfx, AddsToExistingCounts) {
  Archives a({{0x01000001, gfx_with_polygons({kS}, {{0, 0}})}}, {});
  // Counts are added to what the map already holds: kS goes from 5 to 7, and kT, not referenced,
  // stays 1.
  PolygonRefCounts counts{{kS, 5}, {kT, 1}};
  count_polygon_refs_in_gfx(*a.portal, 0x01000001, counts);
  EXPECT_EQ(counts, (PolygonRefCounts{{kS, 7}, {kT, 1}}));
}

TEST(CountSetupOrGfx, ClassifiesByTopByteAndExpandsOneLevel) {
  // simple_gfx_obj with {kT, kT} adds kT twice, as the 0x02000001 case shows; top byte 0x01 is
  // read as a graphics object, 0x02 as a setup whose parts are read as graphics objects, and 0x03
  // adds nothing.
  const Files portal = {
      {0x01000001, simple_gfx_obj(0x01000001, {kS})},
      {0x01000002, simple_gfx_obj(0x01000002, {kT, kT})},
      {0x03000001, simple_gfx_obj(0x03000001, {kS})},  // a graphics object under a foreign top byte
      {0x02000099, simple_gfx_obj(0x02000099, {kT})},  // a graphics object stored under a setup-like id
      {0x02000001, setup_with_parts({0x01000001, 0x01000001, 0x01000002})},
      {0x02000002, setup_with_parts({0x02000001, 0x02000099, 0x01000404, 0x01000001})},
      {0x02000003, truncated(setup_with_parts({0x01000001}))},
  };
  struct Case {
    std::uint32_t id;
    PolygonRefCounts expected;
  };
  // For 0x02000002, the setup part 0x02000001 adds nothing, 0x02000099 adds kT, the missing
  // 0x01000404 is skipped and 0x01000001 adds kS.
  const std::vector<Case> cases = {
      {0x01000001, {{kS, 1}}},
      {0x03000001, {}},                   // top byte 0x03 is not followed
      {0x00000000, {}},
      {0x02000001, {{kS, 2}, {kT, 2}}},   // a part listed twice counts twice
      // A setup as a part is read as a graphics object (and fails), never
      // expanded; a missing part is skipped and the others still count.
      {0x02000002, {{kS, 1}, {kT, 1}}},
      {0x02000003, {}},                   // a broken setup adds nothing
      {0x02000404, {}},                   // a missing setup adds nothing
  };
  Archives a(portal, {});
  for (const auto& c : cases) {
    PolygonRefCounts counts;
    count_polygon_refs_in_setup_or_gfx(*a.portal, c.id, counts);
    EXPECT_EQ(counts, c.expected) << std::hex << c.id;
  }
}

// The portal side of the landblock tests: one graphics object per surface
// and a setup of two parts.
const Files kPortal = {
    {0x01000001, simple_gfx_obj(0x01000001, {kS})},
    {0x01000002, simple_gfx_obj(0x01000002, {kT})},
    {0x02000001, setup_with_parts({0x01000001, 0x01000002})},
};

TEST(CountLandblock, CountsObjectsBuildingsAndCells) {
  // Cell surfaces are 16-bit and count as 0x08000000 | value, so 0x0123 becomes 0x08000123.
  const Files cell = {
      {0xA9B4FFFE, info_record({0x01000001, 0x02000001, 0x01000001, 0x03000001}, {0x02000001})},
      {0xA9B40100, cell_record({0x0123, 0x0123}, {0x01000002})},
      {0xA9B40101, cell_record({0x0123}, {0x02000001, 0x01000001})},
      {0xA9B40102, truncated(cell_record({0x0456}, {0x01000001}))},  // skipped as a whole
  };
  Archives a(kPortal, cell);
  // The truncated cell adds neither 0x08000456 nor its static object. kS is 3 + 1 + 2 = 6 from
  // objects, building and cell 0xA9B40101, and kT is 1 + 1 + 1 + 1 = 4 from objects, building and
  // the two good cells.
  const auto counts = count_polygon_refs_in_landblock(*a.portal, *a.cell, 0xA9B4);
  // Objects: S, S+T, S; building: S+T; cells: 3 x 0x0123, T, S+T, S.
  EXPECT_EQ(counts, (PolygonRefCounts{{0x08000123, 3}, {kS, 6}, {kT, 4}}));
}

TEST(CountLandblock, CellRangeExcludesLowHalvesZeroFffeAndFfff) {
  for (std::uint16_t lb : {std::uint16_t{0xA9B4}, std::uint16_t{0x0000}, std::uint16_t{0xFFFF}}) {
    const std::uint32_t base = std::uint32_t{lb} << 16;
    // The cast wraps 0xFFFF + 1 to 0x0000, so the neighbour cell lies in a different landblock for
    // every lb tried.
    const std::uint32_t other = std::uint32_t{static_cast<std::uint16_t>(lb + 1)} << 16;
    const Files cell = {
        {base | 0x0000, cell_record({0x0001})},
        {base | 0x0001, cell_record({0x0002})},
        {base | 0x7777, cell_record({0x0003})},
        {base | 0xFFFD, cell_record({0x0004})},
        {base | 0xFFFE, cell_record({0x0005})},  // the landblock info id: not a cell
        {base | 0xFFFF, cell_record({0x0006})},
        {other | 0x0100, cell_record({0x0007})},
    };
    Archives a(kPortal, cell);
    auto ids = interior_cell_ids(*a.cell, lb);
    std::sort(ids.begin(), ids.end());
    // Low halves 0x0001, 0x7777 and 0xFFFD are kept; the records at 0x0000, 0xFFFE and 0xFFFF and
    // the neighbour's cell add nothing, so only surfaces 2, 3 and 4 are counted.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{base | 0x0001, base | 0x7777, base | 0xFFFD})) << lb;
    EXPECT_EQ(count_polygon_refs_in_landblock(*a.portal, *a.cell, lb),
              (PolygonRefCounts{{0x08000002, 1}, {0x08000003, 1}, {0x08000004, 1}}))
        << lb;
  }
}

TEST(CountLandblock, MissingOrBrokenPartsLeaveTheRest) {
  struct Case {
    const char* what;
    Files cell;
    PolygonRefCounts expected;
  };
  // A missing or broken info or an unparsable cell is skipped and the rest still count; records
  // filed under another landblock count nothing.
  const std::vector<Case> cases = {
      {"no info, cells counted", {{0xA9B40100, cell_record({0x0123})}}, {{0x08000123, 1}}},
      {"broken info, cells counted",
       {{0xA9B4FFFE, truncated(info_record({0x01000001}))}, {0xA9B40100, cell_record({0x0123})}},
       {{0x08000123, 1}}},
      {"info without cells", {{0xA9B4FFFE, info_record({0x01000002})}}, {{kT, 1}}},
      {"nothing at all", {{0x12340100, cell_record({0x0123})}}, {}},
      {"a cell that is not a cell record", {{0xA9B40100, Bytes{1, 2, 3}}, {0xA9B40101, cell_record({9})}},
       {{0x08000009, 1}}},
  };
  for (const auto& c : cases) {
    Archives a(kPortal, c.cell);
    EXPECT_EQ(count_polygon_refs_in_landblock(*a.portal, *a.cell, 0xA9B4), c.expected) << c.what;
  }
}

TEST(CountLandblock, CachedObjectsStillCountEveryReference) {
  tarnvale::testing::LandblockInfoFields info;
  // Fifty references to one setup, one to a graphics object and two more in a cell: kS is 50 + 1 +
  // 2 = 53 and kT 50 + 2 = 52, so every repeat adds again.
  info.objects.assign(50, 0x02000001);
  info.objects.push_back(0x01000001);
  const Files cell = {{0xA9B4FFFE, tarnvale::testing::landblock_info_bytes(info)},
                      {0xA9B40100, cell_record({}, {0x02000001, 0x02000001})}};
  Archives a(kPortal, cell);
  EXPECT_EQ(count_polygon_refs_in_landblock(*a.portal, *a.cell, 0xA9B4), (PolygonRefCounts{{kS, 53}, {kT, 52}}));
}

struct StageRun {
  RunResult<void> result;
  std::string out;
  std::string err;
};

// The portal archive is passed already open, but the cell archive is named by path in cli, so that
// path can point nowhere; both output streams are captured.
StageRun run_stage(const Archives& a, const std::filesystem::path& cell_path, std::uint32_t did, std::uint16_t lb) {
  Cli cli;
  cli.cell_dat = cell_path;
  std::ostringstream out, err;
  auto result = scan_stage(cli, *a.portal, did, lb, out, err);
  return {std::move(result), out.str(), err.str()};
}

TEST(ScanStage, PrintsProgressAndTheCountLines) {
  // The info for landblock 0x0001 references 0x01000001 and setup 0x02000001, so kS counts 2 and
  // kT 1.
  const Files cell = {{0x0001FFFE, info_record({0x01000001, 0x02000001})}};
  Archives a(kPortal, cell);
  const std::string path = (a.dir / "cell.dat").string();
  struct Case {
    std::uint32_t did;
    std::uint16_t lb;
    std::string count_line;
  };
  // A count line is printed even when it is zero, for an unknown surface or a landblock with no
  // records; the landblock is shown as four uppercase hex digits and the surface id as eight.
  const std::vector<Case> cases = {
      {kS, 0x0001, "Polygons in LB 0x0001 referencing 0x08000101: 2\n"},
      {kT, 0x0001, "Polygons in LB 0x0001 referencing 0x08000202: 1\n"},
      {0x0000ABCD, 0x0001, "Polygons in LB 0x0001 referencing 0x0000ABCD: 0\n"},
      {kS, 0xA9B4, "Polygons in LB 0xA9B4 referencing 0x08000101: 0\n"},
  };
  for (const auto& c : cases) {
    const auto run = run_stage(a, a.dir / "cell.dat", c.did, c.lb);
    ASSERT_TRUE(run.result);
    // The error stream names the cell archive first, then the landblock being counted.
    EXPECT_EQ(run.err, "Loading cell dat: " + path + "\nCounting polygon refs in landblock 0x" +
                           (c.lb == 1 ? std::string("0001") : std::string("A9B4")) + "\xE2\x80\xA6\n");
    EXPECT_EQ(run.out, "--- Sample uses ---\n" + c.count_line);
  }
}

TEST(ScanStage, MissingCellArchiveFailsAfterNamingIt) {
  Archives a(kPortal, {});
  const auto missing = a.dir / "absent" / "cell.dat";
  const auto run = run_stage(a, missing, kS, 0xA9B4);
  ASSERT_FALSE(run.result);
  EXPECT_EQ(run.out, "");
  // The loading line is written before the open fails, and nothing reaches the output stream.
  EXPECT_EQ(run.err, "Loading cell dat: " + missing.string() + "\n");
  EXPECT_EQ(render_run_error(run.result.error()), "Error: Failed to open file at " + missing.string() +
                                                      ": No such file or directory\n\nCaused by:\n"
                                                      "    No such file or directory\n");
}

}  // namespace
}  // namespace surface_dump
