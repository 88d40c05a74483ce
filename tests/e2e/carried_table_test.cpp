// An override table across a client update: overrides check --baseline and
// the table that survey --baseline --overrides carries over.
#include <gtest/gtest.h>

#include <fstream>

#include <fmt/format.h>

#include "file_text.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"
#include "update_pair.hpp"

namespace tarnvale {
namespace {

using testing::ProcessResult;
using testing::read_file;
using testing::run_process;
using testing::TempDir;

// The update pair, its earlier version surveyed as the baseline.
class CarriedTable : public ::testing::Test {
 protected:
  // Writes the earlier and later archives, then surveys the earlier one into the baseline
  // directory that the tests' checks and surveys read. ASSERT_EQ here makes gtest skip the test
  // body when that survey fails, so no test runs without a baseline.
  void SetUp() override {
    testing::write_update_pair(dir_ / "before.dat", dir_ / "after.dat");
    const ProcessResult first = run_process(
        TARNVALE_PATH, {"survey", "--portal-dat", before(), "--out", baseline(), "--no-thumbnails"});
    ASSERT_EQ(first.status, 0) << first.err;
  }

  std::string before() const { return (dir_ / "before.dat").string(); }
  std::string after() const { return (dir_ / "after.dat").string(); }
  std::string baseline() const { return (dir_ / "baseline").string(); }

  // Writes in binary mode so that CR LF endings and a last line without an ending reach the tool
  // byte for byte; the temporary stream closes at the end of its statement, before the path is
  // returned.
  std::string table(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }

  // Runs overrides check on the table against the later archive; extra goes after the fixed
  // arguments, so check(path, {"--baseline", baseline()}) adds the baseline.
  ProcessResult check(const std::string& table_path, std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"overrides", "check", table_path, "--portal-dat", after()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_process(TARNVALE_PATH, args);
  }

  // survey --baseline --overrides on the later version: its carried table.
  std::string carried(const std::string& table_path, const std::string& out) const {
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; out names a directory under dir_, so each call keeps its own survey output.
    const ProcessResult r = run_process(TARNVALE_PATH, {"survey", "--portal-dat", after(), "--out",
                                                        (dir_ / out).string(), "--no-thumbnails", "--baseline",
                                                        baseline(), "--overrides", table_path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("overrides.carried.csv"), std::string::npos);
    return read_file(dir_ / out / "overrides.carried.csv");
  }

  TempDir dir_;
};

// Lines 3 to 8: a changed picture, a move, an ambiguous move, a removal,
// a picture that decodes now and failed before, an untouched surface.
const std::string kTable =
    "# reviewed for the first client\n"
    "did,category,note\n"
    "0x08000002,Cliff,grey\n"
    "0x08000007,Planks,oak\n"
    "0x08000008,Rug,\n"
    "0x0800000A,Plate,gone for good\n"
    "0x0800000C,Window,\"stained, red\"\n"
    "0x08000001,Tile,\n";

// The plain check already exits 1, since the Planks, Rug and Plate lines name surfaces missing
// from the later archive; the baseline keeps those errors and adds where they moved and which
// pictures changed. The untouched Tile line prints nothing, so six lines give 3 errors and 2
// warnings.
TEST_F(CarriedTable, CheckWithABaselineSaysWhatChangedAndWhereSurfacesMoved) {
  const std::string path = table("overrides.csv", kTable);
  const std::string not_in = fmt::format("is not in the archive {}", after());
  const ProcessResult plain = check(path);
  EXPECT_EQ(plain.status, 1);
  const ProcessResult r = check(path, {"--baseline", baseline()});
  EXPECT_EQ(r.status, 1);
  // The earlier check's lines are all there; the baseline adds to them.
  const std::string warning = "warning: picture changed since the baseline: review\n";
  // {0} is the table path, {1} the warning with its own newline, {2} the not-in-archive text and
  // {3} the later archive; the comment and header lines get no output line.
  EXPECT_EQ(r.out, fmt::format("{0}:3: {1}"
                               "{0}:4: error: 0x08000007 {2}; moved to 0x08000107\n"
                               "{0}:5: error: 0x08000008 {2}; moved to 0x08000108 (one of 2)\n"
                               "{0}:6: error: 0x0800000A {2}\n"
                               "{0}:7: {1}"
                               "Checked 6 overrides against {3}: 3 errors, 2 warnings\n",
                               path, warning, not_in, after()));
  // Moves and changed pictures come only from the baseline.
  EXPECT_EQ(plain.out.find("moved"), std::string::npos);
  EXPECT_EQ(plain.out.find("picture changed"), std::string::npos);
}

// The carried table drops the removed Plate line, rewrites each moved DID and adds where it came
// from to the note, after "; " when the note had text; quoting and the other lines stay as they
// were. Checked again with the baseline, its five lines give no errors; the warning count is left
// open.
TEST_F(CarriedTable, MovedLinesArePointedAtTheirNewSurfaceAndTheCheckPasses) {
  const std::string path = table("overrides.csv", kTable);
  const std::string text = carried(path, "survey");
  EXPECT_EQ(text,
            "# reviewed for the first client\n"
            "did,category,note\n"
            "0x08000002,Cliff,grey\n"
            "0x08000107,Planks,oak; moved from 0x08000007\n"
            "0x08000108,Rug,moved from 0x08000008\n"
            "0x0800000C,Window,\"stained, red\"\n"
            "0x08000001,Tile,\n");
  const std::string carried_path = (dir_ / "survey" / "overrides.carried.csv").string();
  const ProcessResult r = check(carried_path, {"--baseline", baseline()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Checked 5 overrides against " + after() + ": 0 errors, "), std::string::npos) << r.out;
}

// No note column, CR LF endings, a last line without one; a move onto a
// surface that has its own line leaves the moved line out.
TEST_F(CarriedTable, KeepsTheTablesColumnsAndLineEndings) {
  // With no note column there is nowhere to say where a line came from. Rug moves onto 0x08000108,
  // which Cliff already holds, so its line is dropped; Plate's line, the only one ending in a bare
  // LF, is left out too, and Tile keeps its missing ending.
  const std::string path = table("overrides.csv",
                                 "category,did\r\n"
                                 "Planks,0x08000007\r\n"
                                 "Rug,0x08000008\r\n"
                                 "Cliff,0x08000108\r\n"
                                 "Plate,0x08000011\n"
                                 "Tile,0x08000003");
  EXPECT_EQ(carried(path, "survey"),
            "category,did\r\n"
            "Planks,0x08000107\r\n"
            "Cliff,0x08000108\r\n"
            "Tile,0x08000003");
  // Without a baseline the carried table still passes, so every DID left in it is in the later
  // archive.
  const ProcessResult r = check((dir_ / "survey" / "overrides.carried.csv").string());
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(CarriedTable, WithoutABaselineThereIsNoCarriedTable) {
  const std::string path = table("overrides.csv", kTable);
  const ProcessResult r = run_process(TARNVALE_PATH, {"survey", "--portal-dat", after(), "--out",
                                                      (dir_ / "plain").string(), "--no-thumbnails", "--overrides",
                                                      path});
  EXPECT_EQ(r.status, 0) << r.err;
  // Only --overrides, no baseline: the survey writes neither the carried table nor removed.csv.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "plain" / "overrides.carried.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "plain" / "removed.csv"));
}

// overrides check refuses the baselines that survey refuses, the same way.
TEST_F(CarriedTable, CheckRefusesABadBaseline) {
  const std::string path = table("overrides.csv", kTable);
  // The directory exists but holds no surfaces.jsonl; stdout stays empty, so the baseline is
  // refused before any table line is reported.
  std::filesystem::create_directories(dir_ / "empty");
  const ProcessResult r = check(path, {"--baseline", (dir_ / "empty").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, fmt::format("Error: the baseline {} holds no surfaces.jsonl: give the output directory of an "
                               "earlier survey\n",
                               (dir_ / "empty").string()));
}

}  // namespace
}  // namespace tarnvale
