// What an override table teaches through the command line: the learned
// columns of survey and show, and overrides.learned.csv, which the checker
// accepts.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "csv_reader.hpp"
#include "file_text.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"
#include "twin_archive.hpp"

namespace tarnvale {
namespace {

using nlohmann::json;
using testing::ProcessResult;
using testing::run_process;
using namespace testing::twins;

std::string hex(std::uint32_t did) { return fmt::format("0x{:08X}", did); }

class Learned : public ::testing::Test {
 protected:
  // Each test gets an archive written by write_twin_archive and a table that decides exactly one
  // surface, 0x08000002, as Tile; every non-empty learned answer checked below names that did as
  // its source.
  void SetUp() override {
    write_twin_archive(dir_ / "portal.dat");
    std::ofstream(dir_ / "overrides.csv") << "did,category,note\n0x08000002,Tile,blue-green tiles\n";
  }

  // Each call writes into its own sub-directory of the temporary directory, so runs with different
  // worker counts can be compared file by file; thumbnails are skipped because only the tables are
  // checked.
  ProcessResult survey(const std::string& out, const std::string& jobs) {
    return run_process(TARNVALE_PATH, {"survey", "--portal-dat", portal(), "--out", (dir_ / out).string(), "--jobs",
                                       jobs, "--no-thumbnails", "--overrides", table()});
  }

  std::string portal() const { return (dir_ / "portal.dat").string(); }
  std::string table() const { return (dir_ / "overrides.csv").string(); }

  testing::TempDir dir_;
};

TEST_F(Learned, SurveyWritesTheLearnedColumnsAndTheSureOnesAsATable) {
  ASSERT_EQ(survey("one", "1").status, 0);
  const auto records = testing::read_csv(testing::read_file(dir_ / "one" / "surfaces.csv"));
  std::map<std::string, std::map<std::string, std::string>> rows;
  // Record 0 is the header, so data starts at 1; each cell is stored as rows[did][column name],
  // using the first column as the did.
  for (std::size_t i = 1; i < records.size(); ++i) {
    for (std::size_t c = 0; c < records[0].size(); ++c) rows[records[i][0]][records[0][c]] = records[i][c];
  }
  const auto learned = [&](std::uint32_t did) {
    const auto& row = rows.at(hex(did));
    // Joins the three learned columns with '|', so a surface with no learned answer reads "||".
    return row.at("learned") + "|" + row.at("learned_confidence") + "|" + row.at("learned_from");
  };
  EXPECT_EQ(learned(kRgb), "||");  // decided by the table
  EXPECT_EQ(learned(kArgb), "Tile|1.00|0x08000002");
  EXPECT_EQ(learned(kShared), "Tile|1.00|0x08000002");
  EXPECT_TRUE(learned(kOnePixel).starts_with("Tile|0.")) << learned(kOnePixel);
  EXPECT_EQ(learned(kBroken), "||");
  // The group column names a did and group_size counts its members: here the group named by
  // kArgb's own did holds three surfaces.
  EXPECT_EQ(rows.at(hex(kArgb)).at("group"), hex(kArgb));
  EXPECT_EQ(rows.at(hex(kArgb)).at("group_size"), "3");

  // Only the two answers at confidence 1.00 appear as rows, in did order; each note records the
  // confidence and the did that taught it.
  const std::string learned_table = testing::read_file(dir_ / "one" / "overrides.learned.csv");
  EXPECT_EQ(learned_table,
            "did,category,note\n"
            "0x08000001,Tile,learned 1.00 from 0x08000002\n"
            "0x08000003,Tile,learned 1.00 from 0x08000002\n");
  // The written table is passed back to overrides check against the same archive; status 0 means
  // it is accepted as an override table.
  const ProcessResult check = run_process(
      TARNVALE_PATH, {"overrides", "check", (dir_ / "one" / "overrides.learned.csv").string(), "--portal-dat", portal()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST_F(Learned, JsonLinesAndShowAgreeWithTheTableAndJobsChangeNothing) {
  ASSERT_EQ(survey("one", "1").status, 0);
  ASSERT_EQ(survey("two", "2").status, 0);
  // One worker and two workers must produce byte-identical output files.
  for (const char* file : {"surfaces.csv", "surfaces.jsonl", "overrides.learned.csv"}) {
    EXPECT_EQ(testing::read_file(dir_ / "one" / file), testing::read_file(dir_ / "two" / file)) << file;
  }
  std::ifstream in(dir_ / "one" / "surfaces.jsonl");
  std::size_t shown = 0;
  for (std::string line; std::getline(in, line);) {
    const json row = json::parse(line);
    // Only rows whose error is null are compared with show.
    if (!row["error"].is_null()) continue;
    const ProcessResult show = run_process(TARNVALE_PATH, {"show", "--did", row["did"], "--portal-dat", portal(),
                                                           "--overrides", table()});
    ASSERT_EQ(show.status, 0) << show.err;
    // Given the same overrides, show must print exactly the object survey wrote for that did,
    // including its learned fields.
    EXPECT_EQ(json::parse(show.out), row) << row["did"];
    ++shown;
  }
  // Five surfaces in the twin archive have a null error.
  EXPECT_EQ(shown, 5u);
}

TEST_F(Learned, NothingToLearnGivesTheHeaderAlone) {
  // Replaces the table from SetUp with one that has only a comment line and a header with its
  // columns swapped, using CRLF line endings.
  std::ofstream(dir_ / "overrides.csv") << "# empty\r\ncategory,did\r\n";
  ASSERT_EQ(survey("none", "2").status, 0);
  // Nothing is learned, so the output holds only the input's header line, copied as written: same
  // column order and same CRLF ending.
  EXPECT_EQ(testing::read_file(dir_ / "none" / "overrides.learned.csv"), "category,did\r\n");
}

}  // namespace
}  // namespace tarnvale
