// tarnvale survey --cell-dat: the use columns and keys, the contact sheet
// ordered by use, and nothing else changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "file_text.hpp"
#include "run_process.hpp"
#include "sheet_data.hpp"
#include "temp_dir.hpp"
#include "use_world.hpp"

namespace tarnvale {
namespace {

using testing::read_file;

using testing::run_process;
namespace world = testing::use_world;

// Formats an id the way the table writes DIDs: 0x and eight upper-case hex digits.
std::string fmt_hex(std::uint32_t id) { return fmt::format("0x{:08X}", id); }

// Expected use totals for one surface: its reference count and the number of distinct landblocks
// it appears in.
struct Use {
  std::uint32_t surface;
  std::uint64_t refs, landblocks;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The line without its refs and landblocks cells, which come before the last
// five (group, group_size, picture, model, model_confidence).
std::string without_use_cells(const std::string& line) {
  // Finds the seven commas before the last seven cells, scanning back from the end. This assumes
  // none of those cells contains a comma. For "…,error,R,L,g,n,p,m,c" it keeps "…,error" and then
  // ",g,n,p,m,c", dropping ",R,L".
  const auto model_confidence = line.rfind(','), model = line.rfind(',', model_confidence - 1),
             picture = line.rfind(',', model - 1), group_size = line.rfind(',', picture - 1),
             group = line.rfind(',', group_size - 1);
  const auto landblocks = line.rfind(',', group - 1), refs = line.rfind(',', landblocks - 1);
  return line.substr(0, refs) + line.substr(group);
}

// Writes the use world once and runs both surveys in the constructor, plain with one job and
// weighted with the cell archive and two jobs. Tests check the exit statuses themselves.
struct Surveys {
  testing::TempDir dir;
  std::string portal = (dir / "client_portal.dat").string();
  std::string cell = (dir / "client_cell_1.dat").string();
  std::filesystem::path plain = dir / "plain", weighted = dir / "weighted";
  testing::ProcessResult plain_run, weighted_run;

  Surveys() {
    world::write(dir.path());
    plain_run = run_process(TARNVALE_PATH, {"survey", "--portal-dat", portal, "--out", plain.string(), "--jobs", "1"});
    weighted_run = run_process(TARNVALE_PATH, {"survey", "--portal-dat", portal, "--cell-dat", cell, "--out",
                                               weighted.string(), "--jobs", "2"});
  }
};

TEST(SurveyUses, TableGainsRefsAndLandblocksAndOtherwiseIsUnchanged) {
  Surveys s;
  ASSERT_EQ(s.plain_run.status, 0) << s.plain_run.err;
  ASSERT_EQ(s.weighted_run.status, 0) << s.weighted_run.err;

  const std::vector<std::string> plain = lines_of(read_file(s.plain / "surfaces.csv"));
  const std::vector<std::string> weighted = lines_of(read_file(s.weighted / "surfaces.csv"));
  // Six lines: the header and the world's five surfaces.
  ASSERT_EQ(plain.size(), 6u);
  ASSERT_EQ(weighted.size(), plain.size());
  EXPECT_TRUE(plain[0].ends_with(",error,group,group_size,picture,model,model_confidence"));
  EXPECT_TRUE(weighted[0].ends_with(",error,refs,landblocks,group,group_size,picture,model,model_confidence"));
  // With the two use cells removed, every weighted line, header included, must equal the plain
  // one. This also shows the job count changes nothing else.
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(without_use_cells(weighted[i]), plain[i]);
  // The totals of the world (as tarnvale uses counts them); 0 for the unused.
  const std::vector<Use> uses = {
      {world::kS1, 11, 4}, {world::kS2, 10, 3}, {world::kS3, 18, 3}, {world::kS4, 2, 1}, {world::kUnused, 0, 0}};
  // Rows are expected in the order of uses above, checked through each line's leading DID.
  for (std::size_t i = 0; i < uses.size(); ++i) {
    EXPECT_TRUE(weighted[i + 1].starts_with(fmt_hex(uses[i].surface))) << weighted[i + 1];
    const std::string line = weighted[i + 1];
    std::string without_group = line;  // nor group, group_size, picture, model, model_confidence
    // Strips the last five cells, so the line must then end in its refs and landblocks cells.
    for (int cell = 0; cell < 5; ++cell) without_group.resize(without_group.rfind(','));
    EXPECT_TRUE(without_group.ends_with(fmt::format(",{},{}", uses[i].refs, uses[i].landblocks))) << line;
  }

  const std::vector<std::string> plain_json = lines_of(read_file(s.plain / "surfaces.jsonl"));
  const std::vector<std::string> weighted_json = lines_of(read_file(s.weighted / "surfaces.jsonl"));
  ASSERT_EQ(weighted_json.size(), plain_json.size());
  for (std::size_t i = 0; i < plain_json.size(); ++i) {
    // Parsed with key order preserved. After erasing the two use keys, the weighted object must
    // match the plain object.
    auto object = nlohmann::ordered_json::parse(weighted_json[i]);
    const auto plain_object = nlohmann::ordered_json::parse(plain_json[i]);
    EXPECT_FALSE(plain_object.contains("refs"));
    EXPECT_EQ(object["did"], fmt_hex(uses[i].surface));
    EXPECT_EQ(object["refs"], uses[i].refs);
    EXPECT_EQ(object["landblocks"], uses[i].landblocks);
    object.erase("refs");
    object.erase("landblocks");
    EXPECT_EQ(object, plain_object) << i;
  }

  // Without --cell-dat, the survey neither loads a cell archive nor prints a Uses summary.
  EXPECT_EQ(s.plain_run.err.find("cell dat"), std::string::npos);
  EXPECT_EQ(s.plain_run.err.find("Uses:"), std::string::npos);
  EXPECT_NE(s.weighted_run.err.find("Loading cell dat: " + s.cell + "\n"), std::string::npos);
  // Two of the eight objects the fixture's cell archive places are missing
  // from its portal archive on purpose: more than a tenth, so a warning.
  EXPECT_TRUE(s.weighted_run.err.ends_with(
      "Uses:        41 references to 4 surfaces in 6 landblocks, 6 records skipped\n"
      "Warning: 2 of the 8 portal records the cell archive references are not in the portal archive; the two "
      "archives may not belong to the same client version\n"))
      << s.weighted_run.err;

  // The contact sheet's world data comes only with use counts, and is listed.
  EXPECT_FALSE(std::filesystem::exists(s.plain / "world.js"));
  // world.js is written only with use counts and appears in the list of outputs on stdout.
  EXPECT_TRUE(std::filesystem::exists(s.weighted / "world.js"));
  EXPECT_NE(s.weighted_run.out.find((s.weighted / "world.js").string() + "\n"), std::string::npos) << s.weighted_run.out;
}

TEST(SurveyUses, ContactSheetShowsUsesAndPutsTheMostUsedFirst) {
  Surveys s;
  ASSERT_EQ(s.weighted_run.status, 0) << s.weighted_run.err;
  const nlohmann::json plain = testing::contact_sheet_data(read_file(s.plain / "index.html"));
  const nlohmann::json weighted = testing::contact_sheet_data(read_file(s.weighted / "index.html"));
  // Flattens every section's cards into one list, in display order.
  auto cards = [](const nlohmann::json& data) {
    std::vector<nlohmann::json> all;
    for (const auto& section : data["sections"]) all.insert(all.end(), section["cards"].begin(), section["cards"].end());
    return all;
  };
  auto order = [&](const nlohmann::json& data) {
    std::vector<std::string> dids;
    for (const auto& card : cards(data)) dids.push_back(card["did"]);
    return dids;
  };
  // All five are grey and so in one category, none with a suggestion.
  using world::kS1, world::kS2, world::kS3, world::kS4, world::kUnused;
  auto hex = [](std::vector<std::uint32_t> ids) {
    std::vector<std::string> out;
    for (std::uint32_t id : ids) out.push_back(fmt_hex(id));
    return out;
  };
  // The plain order is S1 to S4 and then the unused surface. With uses, cards sort by refs
  // descending: 18, 11, 10, 2, 0.
  EXPECT_EQ(order(plain), hex({kS1, kS2, kS3, kS4, kUnused}));
  EXPECT_EQ(order(weighted), hex({kS3, kS1, kS2, kS4, kUnused}));
  const auto weighted_cards = cards(weighted);
  EXPECT_EQ(weighted_cards[0]["refs"], 18);
  EXPECT_EQ(weighted_cards[0]["landblocks"], 3);
  EXPECT_EQ(weighted_cards.back()["refs"], 0);
  // The plain sheet's cards carry no use fields at all.
  for (const auto& card : cards(plain)) EXPECT_FALSE(card.contains("refs")) << card;
}

TEST(SurveyUses, MissingCellArchiveFailsBeforeWritingAnything) {
  testing::TempDir dir;
  world::write(dir.path());
  const std::string missing = (dir / "nope.dat").string();
  const auto r = run_process(TARNVALE_PATH, {"survey", "--portal-dat", (dir / "client_portal.dat").string(),
                                             "--cell-dat", missing, "--out", (dir / "out").string()});
  // The cell archive is opened before any output is written, so a missing one fails with status 1
  // and no output directory.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.ends_with("Loading cell dat: " + missing + "\nError: Failed to open file at " + missing +
                              ": No such file or directory\n\nCaused by:\n    No such file or directory\n"))
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

}  // namespace
}  // namespace tarnvale
