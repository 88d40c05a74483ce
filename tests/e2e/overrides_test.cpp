// The override table in the workbench: survey and show with --overrides, the
// draft every survey writes, and tarnvale overrides check, on the demo
// archive as a user runs them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "csv_reader.hpp"
#include "file_text.hpp"
#include "run_process.hpp"
#include "survey_files.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using nlohmann::json;
using testing::csv_rows_by_did;
using testing::jsonl_rows_by_did;
using testing::ProcessResult;
using testing::read_file;
using testing::run_process;

// The suggestion lines of the report, by the category they name.
const std::map<std::string, std::string> kSuggestionText = {
    {"Stone", "Stone (gray-zone: sat ∈ [0.20,0.30], close to Stone-rough's 0.25 cap)"},
    {"Dirt", "Dirt (gray-zone: hue ∈ [50,65], just outside Rule 8's 15-55 band)"},
    {"Cloth", "Cloth (translucent + saturated red, no heuristic rule fires)"},
    {"Generic", "Generic (uniform light grey, no contextual snow signal — Snow rule fires on any near-white smooth "
                "surface)"},
};
// The suggestion text once a surface has no suggestion left; both the CSV "suggestion" column and
// show's JSON are compared with it when an override deals with a suggestion.
const std::string kNone = "(none — heuristic confident or already covered by overrides)";

// The demo archives and a place for tables and surveys.
struct Demo {
  // Declared first because portal and cell are built from it, and members are initialised in
  // declaration order.
  testing::TempDir dir;
  std::string portal = (dir / "demo" / "client_portal.dat").string();
  std::string cell = (dir / "demo" / "client_cell_1.dat").string();

  // EXPECT rather than ASSERT, because ASSERT cannot return from a constructor; a failed
  // generation still fails the test, and later steps then fail on the missing archives.
  Demo() { EXPECT_EQ(run_process(TARNVALE_GEN_PATH, {"--out", (dir / "demo").string()}).status, 0); }

  // Binary mode keeps CR LF and a missing final line ending exactly as given, which the draft test
  // relies on. A second call with the same name overwrites the earlier table.
  std::string table(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }

  // The caller's extra arguments go after the fixed ones, so --cell-dat or --overrides can be
  // added; each survey writes into dir/out.
  ProcessResult survey(const std::string& out, std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"survey", "--portal-dat", portal, "--out", (dir / out).string(), "--no-thumbnails"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_process(TARNVALE_PATH, args);
  }

  // The table is the positional argument right after "check", before --portal-dat.
  ProcessResult check(const std::string& table_path, std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"overrides", "check", table_path, "--portal-dat", portal};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_process(TARNVALE_PATH, args);
  }
};

using Row = testing::CsvRow;

// The first CSV record is the header; at(0) throws if the file has no records.
std::vector<std::string> header_of(const std::filesystem::path& csv) { return testing::read_csv(read_file(csv)).at(0); }

// Surveys the same archive twice, without and with a table, and checks that only the override,
// final and suggestion columns change between the two.
TEST(SurveyOverrides, OverrideAndFinalSuppressedSuggestionsAndTheSummary) {
  Demo demo;
  // Suggestion surfaces overridden (one agreeing with its suggestion, none
  // with the heuristic), a surface whose override is its own category, a
  // damaged surface, and two identifiers that are no Surface.
  const std::string text = "# reviewed by hand\n"
                           "did,category,note\n"
                           "0x08000011,Stone,grey cliff\n"
                           "0x08000013,Glass,\"stained, red\"\n"
                           "0x08000001,Stone,\n"
                           "0x08000015,Cloth,missing texture but we know\n"
                           "0x01000001,Wood,a GfxObj\n"
                           "0x08FFFFFF,Wood,gone\n";
  const std::string table = demo.table("overrides.csv", text);
  const ProcessResult plain = demo.survey("plain", {"--cell-dat", demo.cell});
  const ProcessResult with = demo.survey("with", {"--cell-dat", demo.cell, "--overrides", table});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(with.status, 0) << with.err;

  // ASSERT_GE runs first so that header.end() - 12 stays inside the vector; the last 12 columns
  // must come in exactly this order.
  const auto header = header_of(demo.dir / "with" / "surfaces.csv");
  ASSERT_GE(header.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(header.end() - 12, header.end()),
            (std::vector<std::string>{"refs", "landblocks", "group", "group_size", "picture", "override", "final",
                                      "learned", "learned_confidence", "learned_from", "model", "model_confidence"}));

  struct Expected {
    std::string override_category, final_category;
    bool suppressed;  // the surface had a suggestion, which the override deals with
  };
  // Only the four Surface lines of the table; 0x01000001 and 0x08FFFFFF have no row in
  // surfaces.csv, so nothing is expected for them.
  const std::map<std::string, Expected> overridden = {
      {"0x08000011", {"Stone", "Stone", true}},
      {"0x08000013", {"Glass", "Glass", true}},
      {"0x08000001", {"Stone", "Stone", false}},
      {"0x08000015", {"Cloth", "Cloth", false}},
  };
  const auto before = csv_rows_by_did(demo.dir / "plain" / "surfaces.csv");
  const auto after = csv_rows_by_did(demo.dir / "with" / "surfaces.csv");
  const auto objects = jsonl_rows_by_did(demo.dir / "with" / "surfaces.jsonl");
  // Overrides never add or remove rows, even for identifiers the archive does not hold.
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [did, row] : after) {
    const Row& old = before.at(did);
    const json& object = objects.at(did);
    const auto it = overridden.find(did);
    // A row without an override takes its final category from the heuristic's category; for an
    // error row that category is empty, so final is empty too.
    const std::string final_category = it != overridden.end() ? it->second.final_category : old.at("category");
    EXPECT_EQ(row.at("override"), it != overridden.end() ? it->second.override_category : "") << did;
    EXPECT_EQ(row.at("final"), final_category) << did;
    // In the JSONL an empty cell is null rather than an empty string.
    EXPECT_EQ(object["override"], row.at("override").empty() ? json(nullptr) : json(row.at("override"))) << did;
    EXPECT_EQ(object["final"], final_category.empty() ? json(nullptr) : json(final_category)) << did;
    // The category stays the heuristic's; only a dealt-with suggestion changes.
    Row expected = old;
    expected["override"] = row.at("override");
    expected["final"] = row.at("final");
    for (const char* learned : {"learned", "learned_confidence", "learned_from"}) expected[learned] = row.at(learned);
    // A suppressed suggestion must have existed without the table; with the table, suggested is
    // empty (null in JSON) and suggestion reads kNone.
    if (it != overridden.end() && it->second.suppressed) {
      EXPECT_FALSE(old.at("suggested").empty()) << did;
      expected["suggested"] = "";
      expected["suggestion"] = kNone;
      EXPECT_TRUE(object["suggested"].is_null()) << did;
    }
    EXPECT_EQ(row, expected) << did;
  }
  EXPECT_EQ(after.at("0x08000015").at("error").empty(), false) << "a damaged surface keeps its error";
  // An error row without an override has no final category.
  EXPECT_EQ(after.at("0x08000016").at("final"), "");

  // 0x08000001 is Stone by the heuristic; two lines name no Surface.
  EXPECT_NE(with.err.find("Suggestions: 5 (Cloth 1, Dirt 1, Generic 3)\n"), std::string::npos) << with.err;
  // 4 applied are the four Surface lines; 1 agree is 0x08000001, whose heuristic is already Stone;
  // 2 not Surfaces are 0x01000001 and 0x08FFFFFF. ends_with makes this the last line on standard
  // error. The 5 suggestions above are the 7 found without a table minus the 2 the overrides deal
  // with.
  EXPECT_TRUE(with.err.ends_with("Overrides:   4 applied, 1 agree with the heuristic, 2 not Surfaces of the archive "
                                 "(tarnvale overrides check lists them)\n"))
      << with.err;
  // Without --overrides there is no Overrides line at all.
  EXPECT_EQ(plain.err.find("Overrides:"), std::string::npos);
  // The user's table is never written.
  EXPECT_EQ(read_file(table), text);
}

// Categories outside the heuristic's names (a space, a hyphen and digit, a single letter, 64
// characters) are taken as written in both survey and show.
TEST(SurveyOverrides, TheRenderersOwnClassesAreFinalAsWritten) {
  Demo demo;
  struct Case {
    std::string did, category;
  };
  const std::vector<Case> cases = {
      {"0x08000002", "Glass"}, {"0x08000003", "Stained Glass"}, {"0x08000004", "hull_plate-2"},
      {"0x08000005", "Brick"}, {"0x08000006", "Tile"},          {"0x08000007", "Cloth"},
      {"0x0800000B", "G"},     {"0x0800000C", std::string(64, 'x')},
  };
  // Columns in the order category,did show that columns are found by their header names, not by
  // position.
  std::string text = "category,did\n";
  for (const Case& c : cases) text += c.category + "," + c.did + "\n";
  const std::string table = demo.table("classes.csv", text);
  const ProcessResult r = demo.survey("s", {"--overrides", table});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = csv_rows_by_did(demo.dir / "s" / "surfaces.csv");
  for (const Case& c : cases) {
    EXPECT_EQ(rows.at(c.did).at("override"), c.category) << c.did;
    EXPECT_EQ(rows.at(c.did).at("final"), c.category) << c.did;
    // show must agree with the survey row: the override and final as written, and the category
    // still the heuristic's.
    const ProcessResult show = run_process(
        TARNVALE_PATH, {"show", "--did", c.did, "--portal-dat", demo.portal, "--overrides", table});
    ASSERT_EQ(show.status, 0) << show.err;
    const json shown = json::parse(show.out);
    EXPECT_EQ(shown["override"], c.category) << c.did;
    EXPECT_EQ(shown["final"], c.category) << c.did;
    EXPECT_EQ(shown["category"], rows.at(c.did).at("category")) << c.did;
  }
  // None of the eight matches its heuristic category, and all eight are Surfaces.
  EXPECT_NE(r.err.find("Overrides:   8 applied, 0 agree with the heuristic, 0 not Surfaces of the archive\n"),
            std::string::npos)
      << r.err;
}

TEST(ShowOverrides, KeysOnlyWithATableAndTheSuggestionDealtWith) {
  Demo demo;
  const std::string table = demo.table("t.csv", "did,category\n0x08000012,Dirt\n");
  // EXPECT and not ASSERT, because ASSERT only works in a function returning void and this lambda
  // returns the parsed JSON; json::parse throws if the output is not JSON.
  auto show = [&](const std::string& did, std::vector<std::string> extra) {
    std::vector<std::string> args = {"show", "--did", did, "--portal-dat", demo.portal};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProcessResult r = run_process(TARNVALE_PATH, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out);
  };
  // Without a table the override and final keys are absent, not null.
  const json plain = show("0x08000012", {});
  EXPECT_FALSE(plain.contains("override"));
  EXPECT_FALSE(plain.contains("final"));
  EXPECT_EQ(plain["suggested"], "Dirt");

  // The override Dirt equals the suggestion, so suggested becomes null and suggestion becomes
  // kNone, while category stays the heuristic's Generic.
  const json covered = show("0x08000012", {"--overrides", table});
  EXPECT_EQ(covered["override"], "Dirt");
  EXPECT_EQ(covered["final"], "Dirt");
  EXPECT_EQ(covered["category"], "Generic");
  EXPECT_TRUE(covered["suggested"].is_null());
  EXPECT_EQ(covered["suggestion"], kNone);

  // With a table, a surface the table does not name has override present as null, final equal to
  // its heuristic category, and its suggestion kept.
  const json uncovered = show("0x08000011", {"--overrides", table});
  EXPECT_TRUE(uncovered["override"].is_null());
  EXPECT_EQ(uncovered["final"], "Generic");
  EXPECT_EQ(uncovered["suggested"], "Stone");
}

TEST(SurveyOverrides, ATableWithErrorsStopsSurveyAndShowBeforeAnyWork) {
  Demo demo;
  const std::string table = demo.table("bad.csv", "did,category\n0x08000001,stone\n\n0x08000002,Wood\n8000002,Dirt\n");
  const std::string problems = fmt::format("{0}:2: error: the category \"stone\" is spelled \"Stone\"\n"
                                           "{0}:5: error: 0x08000002 is overridden twice: on line 4 and on this line\n"
                                           "Error: the override table {0} has errors (listed above); nothing was done\n",
                                           table);
  // Exit status 1, nothing on standard output, only the listed problems on standard error, and the
  // output directory is never created.
  const ProcessResult survey = demo.survey("s", {"--overrides", table});
  EXPECT_EQ(survey.status, 1);
  EXPECT_EQ(survey.out, "");
  EXPECT_EQ(survey.err, problems);
  EXPECT_FALSE(std::filesystem::exists(demo.dir / "s"));

  // show reads the table before doing any work and reports exactly the same lines.
  const ProcessResult show =
      run_process(TARNVALE_PATH, {"show", "--did", "0x08000001", "--portal-dat", demo.portal, "--overrides", table});
  EXPECT_EQ(show.status, 1);
  EXPECT_EQ(show.out, "");
  EXPECT_EQ(show.err, problems);

  // A table that cannot be opened is reported in the same form, followed by the same closing line.
  const std::string missing = (demo.dir / "missing.csv").string();
  const ProcessResult none = demo.survey("s", {"--overrides", missing});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, fmt::format("{0}: error: cannot open the table: No such file or directory\n"
                                  "Error: the override table {0} has errors (listed above); nothing was done\n",
                                  missing));
}

// The draft's added lines for the demo's suggestions, in identifier order,
// each written by `line` from the identifier, category and note.
std::string added_lines(const std::map<std::string, Row>& rows, const std::set<std::string>& skip,
                        const std::function<std::string(const std::string&, const std::string&, const std::string&)>& line) {
  // The rows map is ordered by identifier string, so lines come in that order.
  std::string text;
  for (const auto& [did, row] : rows) {
    // A row without a suggestion, or whose identifier the table already overrides, adds no line.
    if (row.at("suggested").empty() || skip.contains(did)) continue;
    // Each suggestion must be the fixed text for its category, so a new wording fails here.
    EXPECT_EQ(row.at("suggestion"), kSuggestionText.at(row.at("suggested"))) << did;
    // The note is quoted because the suggestion texts contain commas, for example "sat ∈
    // [0.20,0.30]".
    text += line(did, row.at("suggested"), "\"" + row.at("suggestion") + "\"");
  }
  return text;
}

// The draft is the given table unchanged, followed by one line per remaining suggestion in the
// table's own column order and line ending.
TEST(SurveyDraft, TheTablesLinesThenTheSuggestionsInItsOwnForm) {
  Demo demo;
  ASSERT_EQ(demo.survey("plain").status, 0);
  const auto rows = csv_rows_by_did(demo.dir / "plain" / "surfaces.csv");
  // A line function that returns "x" turns the output into a count: seven x's, so seven
  // suggestions without a table.
  ASSERT_EQ(added_lines(rows, {}, [](auto&, auto&, auto&) { return "x"; }), "xxxxxxx") << "seven suggestions";

  struct Case {
    std::string name, table;  // empty: no table given
    std::set<std::string> overridden;
    std::function<std::string(const std::string&, const std::string&, const std::string&)> line;
  };
  // The cases cover no table (default header), CR LF with comments, a blank line and no final line
  // ending, and a note-first column order with a quoted comma.
  const std::vector<Case> cases = {
      {"no table", "", {},
       [](auto& did, auto& category, auto& note) { return did + "," + category + "," + note + "\n"; }},
      {"CR LF, no note column, comments, no final line ending",
       "# team table\r\ncategory,did\r\n\r\nStone,0x08000011\r\n# last",
       {"0x08000011"},
       [](auto& did, auto& category, auto&) { return category + "," + did + "\r\n"; }},
      {"note first", "note,did,category\n\"a, b\",0x08000013,Glass\n", {"0x08000013"},
       [](auto& did, auto& category, auto& note) { return note + "," + did + "," + category + "\n"; }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    // Every case writes "table.csv" again, replacing the previous case's table.
    if (!c.table.empty()) args = {"--overrides", demo.table("table.csv", c.table)};
    const ProcessResult r = demo.survey("s", args);
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    const std::string draft_path = (demo.dir / "s" / "overrides.draft.csv").string();
    // Standard output names the draft's path on a line of its own.
    EXPECT_NE(r.out.find(draft_path + "\n"), std::string::npos) << c.name;
    std::string expected = c.table.empty() ? "did,category,note\n" : c.table;
    // The table ends without a line ending after "# last", so the draft adds the table's CR LF
    // before the first added line.
    if (c.table.ends_with("# last")) expected += "\r\n";
    expected += added_lines(rows, c.overridden, c.line);
    EXPECT_EQ(read_file(draft_path), expected) << c.name;

    // The draft reads back as a table that deals with every suggestion.
    const ProcessResult again = demo.survey("again", {"--overrides", draft_path});
    ASSERT_EQ(again.status, 0) << c.name << again.err;
    EXPECT_NE(again.err.find("Suggestions: 0 (none)\n"), std::string::npos) << c.name << again.err;
    EXPECT_EQ(read_file(demo.dir / "again" / "overrides.draft.csv"), expected) << c.name;
  }
}

// Each kind of finding appears once, and the output must list them in line order, ending with the
// count line.
TEST(OverridesCheck, EveryFindingInLineOrderWithTheSummary) {
  Demo demo;
  const std::string table = demo.table("t.csv",
                                       "# a team's table\n"
                                       "did,category,note\n"
                                       "0x08000011,Stone,fine\n"
                                       "0x08000001,Stone,same as the heuristic\n"
                                       "0x08000016,Glass,cannot be decoded\n"
                                       "0x08FFFFFF,Wood,not in the archive\n"
                                       "0x01000001,Wood,a graphics object\n"
                                       "0x02000001,Wood,a setup model\n"
                                       "0x04000001,Wood,a palette\n"
                                       "0x08000003,wood,misspelt\n"
                                       "8000011,Dirt,twice\n"
                                       "0x08000004,Metal,\"unclosed\n");
  const std::string expected = fmt::format(
      "{0}:4: warning: the override Stone is the heuristic's own category for 0x08000001, so this line changes "
      "nothing\n"
      "{0}:5: warning: 0x08000016 cannot be decoded, so its override cannot be compared with the heuristic (it may "
      "still be right): Texture::to_rgba8: palette fetch failed: 0x04000007: File ID 04000007 not found in provider\n"
      "{0}:6: error: 0x08FFFFFF is not in the archive {1}\n"
      "{0}:7: error: 0x01000001 is a GfxObj, not a Surface\n"
      "{0}:8: error: 0x02000001 is a SetupModel, not a Surface\n"
      "{0}:9: error: 0x04000001 is not a Surface but a record of a kind the library does not read\n"
      "{0}:10: error: the category \"wood\" is spelled \"Wood\"\n"
      "{0}:11: error: 0x08000011 is overridden twice: on line 3 and on this line\n"
      "{0}:12: error: a quoted field is not closed before the end of the file\n"
      "Checked 7 overrides against {1}: 7 errors, 2 warnings\n",
      table, demo.portal);
  // The output must be the same with one job and with two.
  for (const char* jobs : {"1", "2"}) {
    const ProcessResult r = demo.check(table, {"--jobs", jobs});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, expected) << "jobs " << jobs;
    // Findings and the summary go to standard output; standard error only carries the loading
    // line.
    EXPECT_EQ(r.err, "Loading portal dat: " + demo.portal + "\n");
  }
}

// Status 0 for a table with no errors (even with warnings, or with no overrides), 1 for any error
// or an archive that cannot be opened, 2 for a wrong command line. The summary uses the singular
// for a count of 1.
TEST(OverridesCheck, ExitStatuses) {
  Demo demo;
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string last_line;  // of standard output; empty: nothing there
  };
  const std::string clean = demo.table("clean.csv", "did,category\n0x08000011,Stone\n0x08000013,Glass\n");
  const std::string warned = demo.table("warned.csv", "did,category\n0x08000001,Stone\n");
  const std::string empty = demo.table("empty.csv", "did,category,note\n");
  // This single line yields one error and no warnings.
  const std::string failing = demo.table("failing.csv", "did,category\n0x0800FFFF,Stone\n");
  const std::string missing_dat = (demo.dir / "none.dat").string();
  const std::vector<Case> cases = {
      {"clean", {"overrides", "check", clean, "--portal-dat", demo.portal}, 0,
       "Checked 2 overrides against " + demo.portal + ": 0 errors, 0 warnings"},
      {"warnings only", {"overrides", "check", warned, "--portal-dat", demo.portal}, 0,
       "Checked 1 override against " + demo.portal + ": 0 errors, 1 warning"},
      {"no overrides", {"overrides", "check", empty, "--portal-dat", demo.portal}, 0,
       "Checked 0 overrides against " + demo.portal + ": 0 errors, 0 warnings"},
      {"an error", {"overrides", "check", failing, "--portal-dat", demo.portal}, 1,
       "Checked 1 override against " + demo.portal + ": 1 error, 0 warnings"},
      {"archive cannot be opened", {"overrides", "check", clean, "--portal-dat", missing_dat}, 1, ""},
      {"no subcommand", {"overrides"}, 2, ""},
      {"no file", {"overrides", "check", "--portal-dat", demo.portal}, 2, ""},
      {"unknown option", {"overrides", "check", clean, "--frobnicate"}, 2, ""},
      {"jobs out of range", {"overrides", "check", clean, "--jobs", "0"}, 2, ""},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run_process(TARNVALE_PATH, c.args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
    // When no summary is expected, standard output must be empty and the message is on standard
    // error.
    if (c.last_line.empty()) {
      EXPECT_EQ(r.out, "") << c.name;
      EXPECT_FALSE(r.err.empty()) << c.name;
    } else {
      EXPECT_TRUE(r.out.ends_with(c.last_line + "\n")) << c.name << "\n" << r.out;
    }
  }
}

}  // namespace
}  // namespace tarnvale
