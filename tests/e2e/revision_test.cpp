// tarnvale-gen --revise: a later version of a generated pair, and the truth
// of what changed, which a survey against the earlier version must find.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "csv_reader.hpp"
#include "file_text.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using testing::ProcessResult;
using testing::read_csv;
using testing::read_file;
using testing::run_process;
using testing::TempDir;

// A CSV's records after its header, by their first cell, each a map from column to cell.
std::map<std::string, std::map<std::string, std::string>> by_first_cell(const std::filesystem::path& path) {
  // Row 0 of the CSV gives the column names; each later record is keyed by its first cell, and a
  // repeated first cell merges into the same entry, later cells winning.
  const auto records = read_csv(read_file(path));
  std::map<std::string, std::map<std::string, std::string>> rows;
  for (std::size_t r = 1; r < records.size(); ++r) {
    for (std::size_t c = 0; c < records[0].size(); ++c) rows[records[r][0]][records[0][c]] = records[r][c];
  }
  return rows;
}

void run_ok(const std::string& program, const std::vector<std::string>& args) {
  const ProcessResult r = run_process(program, args);
  ASSERT_EQ(r.status, 0) << r.err;
}

// Each test starts with a generated pair (seed 7) and a revision of it (seed 3) in its own
// temporary directory.
class Revision : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ok(TARNVALE_GEN_PATH, {"--out", path("pair"), "--seed", "7"});
    run_ok(TARNVALE_GEN_PATH, {"--revise", path("pair"), "--out", path("revised"), "--seed", "3"});
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  TempDir dir_;
};

TEST_F(Revision, TheSurveyAgainstTheEarlierVersionFindsExactlyTheRevision) {
  // The first survey becomes the baseline of the second, so the second one marks each surface with
  // how it changed.
  run_ok(TARNVALE_PATH, {"survey", "--portal-dat", path("pair/client_portal.dat"), "--out", path("first"),
                         "--no-thumbnails"});
  run_ok(TARNVALE_PATH, {"survey", "--portal-dat", path("revised/client_portal.dat"), "--out", path("second"),
                         "--no-thumbnails", "--baseline", path("first")});
  const auto truth = by_first_cell(dir_ / "revised" / "revision.csv");
  const auto surveyed = by_first_cell(dir_ / "second" / "surfaces.csv");
  const auto removed = by_first_cell(dir_ / "second" / "removed.csv");

  std::map<std::string, std::size_t> counts;
  std::set<std::string> truly_removed;
  // revision.csv from the generator is the truth: each identifier with its change and, for a moved
  // surface, where it came from.
  for (const auto& [did, row] : truth) {
    ++counts[row.at("change")];
    if (row.at("change") == "removed") {
      truly_removed.insert(did);
      EXPECT_FALSE(surveyed.contains(did)) << did;
      continue;
    }
    // ASSERT, because the lines after it read the surveyed row.
    ASSERT_TRUE(surveyed.contains(did)) << did;
    EXPECT_EQ(surveyed.at(did).at("change"), row.at("change")) << did;
    // A moved surface is new, and removed.csv names it as where its old identifier went.
    if (!row.at("moved_from").empty()) {
      EXPECT_EQ(row.at("change"), "new") << did;
      ASSERT_TRUE(removed.contains(row.at("moved_from"))) << did;
      EXPECT_EQ(removed.at(row.at("moved_from")).at("moved_to"), did);
      EXPECT_EQ(removed.at(row.at("moved_from")).at("note"), "");
    }
  }
  // Each identifier in the truth is either a surveyed row or removed, never both.
  EXPECT_EQ(surveyed.size() + truly_removed.size(), truth.size());  // every identifier of either version
  std::set<std::string> listed;
  for (const auto& [did, row] : removed) listed.insert(did);
  // removed.csv lists exactly the truly removed identifiers, no more and no fewer.
  EXPECT_EQ(listed, truly_removed);
  // Each kind of change is there at least once; most surfaces stay the same.
  for (const char* change : {"new", "picture", "flags", "removed", "failed"}) EXPECT_GE(counts[change], 1u) << change;
  // More than half of all identifiers must be unchanged.
  EXPECT_GT(counts["same"], truth.size() / 2);
}

// Input and seed decide the output: seed 3 again reproduces each file byte for byte, seed 4 gives
// a different revision.csv, and the cell archive is carried over unchanged.
TEST_F(Revision, TheSameInputAndSeedGiveTheSameFiles) {
  run_ok(TARNVALE_GEN_PATH, {"--revise", path("pair"), "--out", path("again"), "--seed", "3"});
  run_ok(TARNVALE_GEN_PATH, {"--revise", path("pair"), "--out", path("other"), "--seed", "4"});
  for (const char* file : {"client_portal.dat", "client_cell_1.dat", "manifest.txt", "revision.csv"}) {
    EXPECT_EQ(read_file(dir_ / "again" / file), read_file(dir_ / "revised" / file)) << file;
  }
  EXPECT_NE(read_file(dir_ / "other" / "revision.csv"), read_file(dir_ / "revised" / "revision.csv"));
  EXPECT_EQ(read_file(dir_ / "revised" / "client_cell_1.dat"), read_file(dir_ / "pair" / "client_cell_1.dat"));
}

TEST_F(Revision, AMissingPairIsAClearError) {
  const ProcessResult r = run_process(TARNVALE_GEN_PATH, {"--revise", path("nowhere"), "--out", path("x")});
  EXPECT_EQ(r.status, 1);
  // The error names the pair's portal archive, and no output directory is left behind.
  EXPECT_TRUE(r.err.starts_with("Error: cannot open " + path("nowhere/client_portal.dat") + ": ")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x"));
}

}  // namespace
}  // namespace tarnvale
