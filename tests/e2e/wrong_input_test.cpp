// The workbench given the wrong thing: an archive in the other archive's
// place, an identifier of another kind or no identifier at all, an archive
// without surfaces. Each gets a clear answer instead of counts of nothing.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "archive_builder.hpp"
#include "file_text.hpp"
#include "run_process.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "temp_dir.hpp"
#include "use_world.hpp"

namespace tarnvale {
namespace {

using testing::run_process;

// The fixture world's archive pair; out is a path that none of the failing runs may create.
struct World {
  testing::TempDir dir;
  std::string portal = (dir / "client_portal.dat").string();
  std::string cell = (dir / "client_cell_1.dat").string();
  std::string out = (dir / "out").string();
  World() { testing::use_world::write(dir.path()); }

  // Counts cell records whose low 16 bits are 0xFFFE (0x1234FFFE counts, 0x12340100 does not); the
  // expected message quotes this count.
  std::size_t landblock_infos() const {
    const auto archive = DatDatabase::open(cell);
    EXPECT_TRUE(archive);
    std::size_t n = 0;
    if (archive) {
      // The comparison's bool adds 0 or 1.
      for (const DatFileEntry& e : archive->entries()) n += (e.id & 0xFFFF) == 0xFFFE;
    }
    return n;
  }
};

TEST(WrongInput, EachGetsExitStatusOneAndSaysWhatIsWrongBeforeWritingAnything) {
  const World w;
  // The positional {0} repeats the same path wherever the message names it.
  const std::string cell_as_portal =
      fmt::format("Loading portal dat: {0}\nError: {0} looks like a cell archive (it holds {1} landblock info records), "
                  "not a portal archive: give it as --cell-dat\n",
                  w.cell, w.landblock_infos());
  const std::string portal_as_cell =
      fmt::format("Loading portal dat: {0}\nLoading cell dat: {0}\nError: {0} looks like a portal archive (it holds no "
                  "landblock info record), not a cell archive: give it as --portal-dat\n",
                  w.portal);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The first five cases swap the archives between the two options; the rest give a --did that is
  // not a Surface's or is not valid hex.
  const std::vector<Case> cases = {
      {{"survey", "--portal-dat", w.cell, "--out", w.out}, cell_as_portal},
      {{"survey", "--portal-dat", w.portal, "--cell-dat", w.portal, "--out", w.out}, portal_as_cell},
      {{"uses", "--portal-dat", w.cell, "--cell-dat", w.portal, "--out", w.out}, cell_as_portal},
      {{"uses", "--portal-dat", w.portal, "--cell-dat", w.portal, "--out", w.out}, portal_as_cell},
      {{"show", "--did", "0x08000101", "--portal-dat", w.cell}, cell_as_portal},
      // An identifier of another kind is refused before any archive is opened.
      {{"show", "--did", "0x01000001", "--portal-dat", w.portal},
       "Error: --did 0x01000001 names a GfxObj, not a Surface (a Surface's identifier has top byte 0x08)\n"},
      {{"show", "--did", "2000003", "--portal-dat", w.portal},
       "Error: --did 0x02000003 names a SetupModel, not a Surface (a Surface's identifier has top byte 0x08)\n"},
      {{"show", "--did", "0x1234FFFE", "--portal-dat", w.portal},
       "Error: --did 0x1234FFFE names a record of kind 0x12, not a Surface (a Surface's identifier has top byte "
       "0x08)\n"},
      {{"show", "--did", "0x0800010G", "--portal-dat", w.portal},
       "Error: --did \"0x0800010G\" is not a hexadecimal identifier\n\nCaused by:\n    invalid digit found in string\n"},
      {{"show", "--did", "0x", "--portal-dat", w.portal},
       "Error: --did \"0x\" is not a hexadecimal identifier\n\nCaused by:\n    cannot parse integer from empty "
       "string\n"},
  };
  for (const Case& c : cases) {
    const auto r = run_process(TARNVALE_PATH, c.args);
    // Every case must exit 1 with nothing on standard output, the exact standard error text, and
    // no output directory created.
    EXPECT_EQ(r.status, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.out, "") << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err) << ::testing::PrintToString(c.args);
    EXPECT_FALSE(std::filesystem::exists(w.out)) << ::testing::PrintToString(c.args);
  }
}

TEST(WrongInput, AnArchiveWithoutSurfacesIsSurveyedWithAWarning) {
  testing::TempDir dir;
  testing::ArchiveBuilder builder;
  // The only record has top byte 0x01, so the archive holds no Surface.
  builder.add(0x01000001, std::vector<std::uint8_t>(40, 0));
  builder.build().write(dir / "portal.dat");
  const auto r = run_process(TARNVALE_PATH, {"survey", "--portal-dat", (dir / "portal.dat").string(), "--out",
                                             (dir / "out").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("Loading portal dat: " + (dir / "portal.dat").string() + "\nSurveyed 0 surfaces in "))
      << r.err;
  EXPECT_TRUE(r.err.ends_with("Warning: the portal archive holds no Surface (no identifier with top byte 0x08)\n"))
      << r.err;
  // The first newline is the file's last character, so the CSV holds its header row and nothing
  // more.
  EXPECT_EQ(testing::read_file(dir / "out" / "surfaces.csv").find('\n') + 1,
            testing::read_file(dir / "out" / "surfaces.csv").size())
      << "the header alone";
  EXPECT_EQ(testing::read_file(dir / "out" / "surfaces.jsonl"), "");
}

TEST(WrongInput, VersionIsTheProjects) {
  const auto r = run_process(TARNVALE_PATH, {"--version"});
  EXPECT_EQ(r.status, 0);
  // The version macro is pasted between the two literals at compile time.
  EXPECT_EQ(r.out, "tarnvale " TARNVALE_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace tarnvale
