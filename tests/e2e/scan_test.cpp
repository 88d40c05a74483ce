// Runs surface-dump --sample-uses on generated archives. The scan is the
// last stage: its progress lines are the last on standard error and its
// result lines the last on standard output, after the report.
#include <gtest/gtest.h>

#include "archive_builder.hpp"
#include "byte_writer.hpp"
#include "geometry_records.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using testing::ArchiveBuilder;
using testing::run_process;
using testing::simple_gfx_obj;

constexpr std::uint32_t kSurface = 0x08000101;

// True when text ends with tail; false when tail is longer than text.
bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A solid-colour Surface record: type flags, packed colour, three lighting floats.
std::vector<std::uint8_t> solid_surface() {
  // Only the field layout of the record matters here; the count below does not depend on the
  // colour.
  testing::ByteWriter w;
  w.u32(0x1).u32(0xFF336699).f32(0.0f).f32(1.0f).f32(1.0f);
  return w.take();
}

struct Fixture {
  testing::TempDir dir;
  std::string portal = (dir / "client_portal.dat").string();
  std::string cell = (dir / "client_cell_1.dat").string();

  Fixture() {
    // The portal archive holds the surface, a GfxObj that uses it twice, a GfxObj that uses only
    // 0x08000202, and a Setup whose parts are the first GfxObj twice and the second once.
    ArchiveBuilder p({512, 5, true, 3});
    p.add(kSurface, solid_surface());
    p.add(0x01000001, simple_gfx_obj(0x01000001, {kSurface, kSurface}));
    p.add(0x01000002, simple_gfx_obj(0x01000002, {0x08000202}), true);
    testing::SetupModelFields setup;
    setup.parts = {0x01000001, 0x01000002, 0x01000001};
    p.add(0x02000001, testing::setup_model_bytes(setup));
    p.build().write(portal);

    // Landblock A9B4 places the Setup and the first GfxObj as objects and the first GfxObj again
    // as a building.
    testing::LandblockInfoFields info;
    info.objects = {0x02000001, 0x01000001};
    info.buildings = {{0x01000001, 0, {}}};
    testing::EnvCellFields room;
    room.flags = 0x2;
    room.surfaces = {0x0101, 0x0101};
    room.static_objects = {0x01000002};
    ArchiveBuilder c({256, 3, true, 4});
    c.add(0xA9B4FFFE, testing::landblock_info_bytes(info));
    // A room in A9B4 and an identical one in A9B5; only A9B4's room is in the counted landblock.
    c.add(0xA9B40100, testing::env_cell_bytes(room), true);
    c.add(0xA9B50100, testing::env_cell_bytes(room));  // the next landblock
    c.build().write(cell);
  }

  // --no-preview keeps preview output out of the compared text.
  testing::ProcessResult run(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"--did", "0x08000101", "--portal-dat", portal, "--cell-dat", cell, "--no-preview"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_process(SURFACE_DUMP_PATH, args);
  }
};

// The landblock argument 0x1A9B4 and the lower-case a9b4 are both reported and scanned as A9B4.
TEST(Scan, PrintsTheCountAfterEverythingElse) {
  Fixture f;
  struct Case {
    std::vector<std::string> args;
    std::string landblock;
  };
  // Setup: 2+2 sides, object: 2, building: 2; the room's two surface entries
  // 0x0101 are 0x08000101 as well.
  const std::vector<Case> cases = {
      {{"--sample-uses"}, "A9B4"},
      {{"--sample-uses", "--landblock", "0x1A9B4"}, "A9B4"},
      {{"--sample-uses", "--landblock=a9b4"}, "A9B4"},
  };
  for (const auto& c : cases) {
    const auto r = f.run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Loading portal dat: " + f.portal + "\nLoading cell dat: " + f.cell +
                         "\nCounting polygon refs in landblock 0x" + c.landblock + "\u2026\n");
    // 2+2 from the Setup's two copies of the first GfxObj, 2 from the object, 2 from the building,
    // 2 from the room, and 0 from the second GfxObj give 10.
    EXPECT_TRUE(ends_with(r.out, "--- Sample uses ---\nPolygons in LB 0xA9B4 referencing 0x08000101: 10\n")) << r.out;
  }
}

TEST(Scan, EmptyLandblockCountsZero) {
  Fixture f;
  // Landblock 0 has no records in the cell archive; the scan still succeeds and reports 0.
  const auto r = f.run({"--sample-uses", "--landblock", "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Loading portal dat: " + f.portal + "\nLoading cell dat: " + f.cell +
                       "\nCounting polygon refs in landblock 0x0000\u2026\n");
  EXPECT_TRUE(ends_with(r.out, "--- Sample uses ---\nPolygons in LB 0x0000 referencing 0x08000101: 0\n")) << r.out;
}

// The portal stage has already run when the cell archive fails to open, so the loading lines come
// first, the status is 1 and no scan result is printed.
TEST(Scan, MissingCellArchiveFailsAfterTheEarlierStages) {
  Fixture f;
  const std::string missing = (f.dir / "nope" / "client_cell_1.dat").string();
  const auto r = run_process(SURFACE_DUMP_PATH, {"--did", "0x08000101", "--portal-dat", f.portal, "--cell-dat",
                                                 missing, "--no-preview", "--sample-uses"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("Sample uses"), std::string::npos);
  EXPECT_EQ(r.err, "Loading portal dat: " + f.portal + "\nLoading cell dat: " + missing +
                       "\nError: Failed to open file at " + missing +
                       ": No such file or directory\n\nCaused by:\n    No such file or directory\n");
}

// Without --sample-uses the cell archive is never opened, so a path that does not exist neither
// fails the run nor shows up on standard error.
TEST(Scan, WithoutSampleUsesTheCellArchiveIsNeverNamed) {
  Fixture f;
  const auto r = run_process(SURFACE_DUMP_PATH, {"--did", "0x08000101", "--portal-dat", f.portal, "--cell-dat",
                                                 "/nonexistent/cell.dat", "--no-preview"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Loading portal dat: " + f.portal + "\n");
  EXPECT_EQ(r.out.find("Sample uses"), std::string::npos);
}

}  // namespace
}  // namespace tarnvale
