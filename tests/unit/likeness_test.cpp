// Groups of identical pictures and look-alike lists in a survey, and what
// an override table's decisions teach the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tarnvale/workbench/overrides/apply_overrides.hpp"
#include "tarnvale/workbench/overrides/learn_from_table.hpp"
#include "tarnvale/workbench/survey/likeness.hpp"
#include "tarnvale/workbench/survey/survey.hpp"
#include "temp_dir.hpp"
#include "twin_archive.hpp"

namespace tarnvale::workbench {
namespace {

using namespace testing::twins;

// A fixture that writes a twin archive into its temporary directory and opens it as db_ before
// each test; survey() then surveys every surface id in that archive and attaches likeness using
// the given number of jobs.
class Likeness : public ::testing::Test {
 protected:
  void SetUp() override {
    write_twin_archive(dir_ / "portal.dat");
    // The database is opened only after the archive file exists, and value() assumes the open
    // succeeds.
    db_ = std::make_unique<DatDatabase>(DatDatabase::open(dir_ / "portal.dat").value());
  }

  std::vector<SurveyRow> survey(unsigned jobs) {
    std::ostringstream err;
    // Progress goes to a local stream, so the survey's progress text never reaches the test
    // output.
    ProgressLine progress(err, false, "surfaces", 0);
    const std::vector<std::uint32_t> ids = surface_ids(*db_);
    std::vector<SurveyRow> rows = survey_surfaces(*db_, ids, jobs, nullptr, progress).value();
    // Likeness is attached after the survey, to the rows it produced, with the same job count so
    // one-job and two-job runs can be compared.
    attach_likeness(rows, jobs);
    return rows;
  }

  static const SurveyRow& row(const std::vector<SurveyRow>& rows, std::uint32_t did) {
    // Callers must pass a did that is present in rows, because the found position is dereferenced
    // unchecked.
    return *std::ranges::find(rows, did, &SurveyRow::did);
  }

  testing::TempDir dir_;
  std::unique_ptr<DatDatabase> db_;
};

TEST_F(Likeness, IdenticalPixelsInOtherFormatsAndSharedTexturesFormOneGroup) {
  const std::vector<SurveyRow> rows = survey(1);
  for (std::uint32_t did : {kArgb, kRgb, kShared}) {
    ASSERT_TRUE(row(rows, did).likeness) << std::hex << did;
    EXPECT_EQ(row(rows, did).likeness->group, kArgb) << std::hex << did;
    EXPECT_EQ(row(rows, did).likeness->group_size, 3u) << std::hex << did;
  }
  EXPECT_EQ(row(rows, kOnePixel).likeness->group, kOnePixel);
  EXPECT_EQ(row(rows, kOnePixel).likeness->group_size, 1u);
  // A surface that could not be read gets no likeness at all, not even a group of one.
  EXPECT_FALSE(row(rows, kBroken).likeness);
}

TEST_F(Likeness, SimilarListsLeaveTheGroupOutAndListEqualDistancesByIdentifier) {
  const std::vector<SurveyRow> rows = survey(2);
  const auto& of_one_pixel = row(rows, kOnePixel).likeness->similar;
  // Four look-alikes: the three-member identical group plus kOther.
  ASSERT_EQ(of_one_pixel.size(), 4u);
  // The group of the unchanged picture, all at one distance, then the other picture.
  EXPECT_EQ(of_one_pixel[0].did, kArgb);
  EXPECT_EQ(of_one_pixel[1].did, kRgb);
  EXPECT_EQ(of_one_pixel[2].did, kShared);
  EXPECT_EQ(of_one_pixel[0].distance, of_one_pixel[2].distance);
  EXPECT_EQ(of_one_pixel[3].did, kOther);
  EXPECT_LT(of_one_pixel[2].distance, of_one_pixel[3].distance);
  for (const SimilarSurface& s : row(rows, kArgb).likeness->similar) {
    EXPECT_NE(s.did, kRgb);
    EXPECT_NE(s.did, kShared);
    EXPECT_NE(s.did, kArgb);
  }
  // One list for the whole group, and the same with one job.
  EXPECT_EQ(row(rows, kRgb).likeness->similar.size(), 2u);
  const std::vector<SurveyRow> alone = survey(1);
  // Comparing by index assumes both surveys return their rows in the same order.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].likeness) continue;
    ASSERT_EQ(rows[i].likeness->similar.size(), alone[i].likeness->similar.size());
    for (std::size_t j = 0; j < rows[i].likeness->similar.size(); ++j) {
      EXPECT_EQ(rows[i].likeness->similar[j].did, alone[i].likeness->similar[j].did);
      EXPECT_EQ(rows[i].likeness->similar[j].distance, alone[i].likeness->similar[j].distance);
    }
  }
}

TEST_F(Likeness, TheTableTeachesItsGroupsAndNeighboursAndTheLearnedTableKeepsTheSureOnes) {
  std::vector<SurveyRow> rows = survey(1);
  const OverrideTable table =
      OverrideTable::parse("# reviewed\r\ndid,note,category\r\n0x08000002,blue-green tiles,Tile\r\n").value();
  apply_overrides(rows, table);
  attach_learned(rows, table);
  // The decided surface learns nothing; its group follows it for sure.
  EXPECT_FALSE(row(rows, kRgb).learned);
  for (std::uint32_t did : {kArgb, kShared}) {
    ASSERT_TRUE(row(rows, did).learned);
    EXPECT_EQ(row(rows, did).learned->category, "Tile");
    EXPECT_EQ(row(rows, did).learned->confidence, 1.0);
    EXPECT_EQ(row(rows, did).learned->from, kRgb);
  }
  // The one-pixel twin only hears one near vote.
  ASSERT_TRUE(row(rows, kOnePixel).learned);
  EXPECT_EQ(row(rows, kOnePixel).learned->category, "Tile");
  // This suggestion stays below kLearnedTableConfidence, which is why kOnePixel is missing from
  // the learned table below.
  EXPECT_LT(row(rows, kOnePixel).learned->confidence, kLearnedTableConfidence);
  EXPECT_FALSE(row(rows, kBroken).learned);

  // Only the two group members learned at 1.00 are written, each noting its source; the header
  // keeps the parsed table's column order and CRLF endings.
  EXPECT_EQ(learned_table(table, rows),
            "did,note,category\r\n"
            "0x08000001,learned 1.00 from 0x08000002,Tile\r\n"
            "0x08000003,learned 1.00 from 0x08000002,Tile\r\n");
  for (SurveyRow& r : rows) r.learned.reset();
  // With nothing learned and an empty table, only a header remains, here in did,category,note
  // order with LF endings.
  EXPECT_EQ(learned_table(OverrideTable::empty(), rows), "did,category,note\n");
}

}  // namespace
}  // namespace tarnvale::workbench
