// tarnvale survey and show, run as a user runs them, checked against what
// surface-dump reports for the same surfaces.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "csv_reader.hpp"
#include "file_text.hpp"
#include "run_process.hpp"
#include "survey_archive.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using testing::read_file;

using nlohmann::json;
using testing::ProcessResult;
using testing::run_process;
using testing::TempDir;

std::vector<json> read_jsonl(const std::filesystem::path& path) {
  std::vector<json> rows;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) rows.push_back(json::parse(line));
  return rows;
}

ProcessResult survey(const std::filesystem::path& portal, const std::filesystem::path& out,
                     std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"survey", "--portal-dat", portal.string(), "--out", out.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_process(TARNVALE_PATH, args);
}

// The report lines of surface-dump, by label ("Category (heuristic)", "Mean RGB", ...).
std::map<std::string, std::string> report_fields(const std::string& report) {
  std::map<std::string, std::string> fields;
  std::istringstream in(report);
  std::string line, previous;
  while (std::getline(in, line)) {
    if (previous == "--- Suggested override ---") fields["suggestion"] = line;
    if (const auto colon = line.find(": "); colon != std::string::npos && !line.starts_with(" ")) {
      const std::size_t value = line.find_first_not_of(' ', colon + 1);
      fields[line.substr(0, colon)] = line.substr(value);
    }
    previous = line;
  }
  return fields;
}

// A statistic of the table, rounded as the report prints it.
std::string rounded(const std::string& shortest, int decimals) {
  return fmt::format("{:.{}f}", std::stof(shortest), decimals);
}

// surface-dump's printed error chain as the table writes it: messages
// joined by ": ". Only for chains without a reader error's block.
std::string chain_on_one_line(const std::string& stderr_text) {
  std::istringstream in(stderr_text);
  std::string line, joined;
  static const std::regex numbered(R"(^ *\d+: (.*)$)");
  while (std::getline(in, line)) {
    std::smatch m;
    if (line.starts_with("Loading ") || line.empty() || line == "Caused by:") continue;
    if (line.starts_with("Error: ")) {
      joined = line.substr(7);
    } else if (std::regex_match(line, m, numbered)) {
      joined += ": " + m[1].str();
    } else {
      joined += ": " + line.substr(4);
    }
  }
  return joined;
}

// Checks every row of a survey of the archive against surface-dump's own
// run for the same DID.
void expect_rows_agree_with_surface_dump(const std::filesystem::path& portal) {
  TempDir dir;
  // Thumbnails are turned off because only the two tables are compared here.
  const ProcessResult r = survey(portal, dir / "survey", {"--no-thumbnails"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto csv = testing::read_csv(read_file(dir / "survey" / "surfaces.csv"));
  const auto rows = read_jsonl(dir / "survey" / "surfaces.jsonl");
  // The CSV holds a header plus one record per JSONL line, and record i+1 and line i are assumed
  // to describe the same surface.
  ASSERT_EQ(csv.size(), rows.size() + 1);
  const std::vector<std::string>& header = csv[0];
  ASSERT_FALSE(rows.empty());

  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::map<std::string, std::string> cell;
    // Maps each header name to the cell of record i+1. at() throws if a record has fewer cells
    // than the header.
    for (std::size_t c = 0; c < header.size(); ++c) cell[header[c]] = csv[i + 1].at(c);
    const json& row = rows[i];
    const std::string did = cell["did"];
    ASSERT_EQ(row["did"], did);
    // A separate surface-dump run for each DID; --no-preview keeps it to the text report and error
    // output.
    const ProcessResult dump = run_process(SURFACE_DUMP_PATH, {"--did", did, "--portal-dat", portal.string(), "--no-preview"});
    // surface-dump failing to decode must exit with exactly 1. The row must then be an error row:
    // null category, the same error text in the CSV and JSON, and that text kept on one line.
    if (dump.status != 0) {
      ASSERT_EQ(dump.status, 1) << did;
      EXPECT_TRUE(row["category"].is_null()) << did;
      const std::string error = row["error"];
      EXPECT_EQ(cell["error"], error);
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      // Without a "Backtrace" block, the whole printed chain, joined by ": ", must equal the row's
      // error.
      if (dump.err.find("Backtrace") == std::string::npos) {
        EXPECT_EQ(error, chain_on_one_line(dump.err)) << did;
      } else {
        // A reader error: its frame messages follow its failure, in order.
        std::size_t at = 0;
        // Each frame message before "Caused by:" must occur in the row's error. The search resumes
        // at the last match, so the frames must also appear in the same order; after one miss, at
        // is npos and every later frame is reported missing too.
        static const std::regex frame(R"(While parsing field '[^']+' in \w+)");
        for (std::sregex_iterator m(dump.err.begin(), dump.err.end(), frame), end; m != end; ++m) {
          if (m->position() > static_cast<std::ptrdiff_t>(dump.err.find("Caused by:"))) break;
          at = error.find(m->str(), at);
          EXPECT_NE(at, std::string::npos) << did << ": " << m->str() << " in " << error;
        }
      }
      continue;
    }
    // Only a successful dump reaches here, so its report labels are looked up with at(), which
    // throws if a label is absent.
    const auto report = report_fields(dump.out);
    EXPECT_EQ(cell["error"], "") << did;
    EXPECT_EQ(report.at("Category (heuristic)"), cell["category"]) << did;
    EXPECT_EQ(report.at("suggestion"), cell["suggestion"]) << did;
    // An empty suggested cell pairs with a suggestion text starting "(none". Otherwise the
    // suggestion starts with the suggested name and " (", e.g. suggested "Stone" with "Stone (…".
    EXPECT_TRUE(cell["suggested"].empty() ? cell["suggestion"].starts_with("(none")
                                          : cell["suggestion"].starts_with(cell["suggested"] + " ("))
        << did;
    EXPECT_EQ(report.at("Solid"), cell["solid"]) << did;
    EXPECT_EQ(report.at("Dimensions"), cell["width"] + "x" + cell["height"]) << did;
    EXPECT_EQ(report.at("surface_type"), cell["surface_type"]) << did;
    // The report prints means and standard deviations to 4 decimals, luminance variance to 6 and
    // hue to 1. So the table's full floats are rounded the same way before comparing.
    EXPECT_EQ(report.at("Mean RGB"), fmt::format("({}, {}, {})", rounded(cell["mean_r"], 4), rounded(cell["mean_g"], 4),
                                                 rounded(cell["mean_b"], 4))) << did;
    EXPECT_EQ(report.at("Std dev"), fmt::format("({}, {}, {})", rounded(cell["std_r"], 4), rounded(cell["std_g"], 4),
                                                rounded(cell["std_b"], 4))) << did;
    EXPECT_EQ(report.at("Luminance"), rounded(cell["luminance"], 4)) << did;
    EXPECT_EQ(report.at("Variance (lum)"), rounded(cell["luminance_variance"], 6)) << did;
    EXPECT_EQ(report.at("Dominant hue"), rounded(cell["dominant_hue"], 1) + "°") << did;
    EXPECT_EQ(report.at("Saturation"), rounded(cell["saturation"], 4)) << did;
    // The JSON object holds the same values, the statistics as the same floats.
    EXPECT_EQ(row["category"], cell["category"]);
    EXPECT_EQ(row["solid"], cell["solid"] == "true");
    EXPECT_EQ(row["width"], std::stoul(cell["width"]));
    EXPECT_EQ(row["mean_rgb"][1].get<float>(), std::stof(cell["mean_g"]));
    EXPECT_EQ(row["std_rgb"][2].get<float>(), std::stof(cell["std_b"]));
    EXPECT_EQ(row["saturation"].get<float>(), std::stof(cell["saturation"]));
    EXPECT_EQ(row["suggested"].is_null(), cell["suggested"].empty());
  }
}

TEST(Survey, EveryRowAgreesWithSurfaceDumpOnTheDemoArchives) {
  TempDir dir;
  // The demo archives come from the generator tool rather than the fixture writer, so real-looking
  // data is checked too.
  ASSERT_EQ(run_process(TARNVALE_GEN_PATH, {"--out", (dir / "demo").string()}).status, 0);
  expect_rows_agree_with_surface_dump(dir / "demo" / "client_portal.dat");
}

TEST(Survey, EveryRowAgreesWithSurfaceDumpOnEveryFormatCaseAndDamage) {
  TempDir dir;
  testing::write_survey_archive(dir / "portal.dat");
  expect_rows_agree_with_surface_dump(dir / "portal.dat");
}

TEST(Survey, ArchiveCoversEveryFormatAndSuggestionCase) {
  // The fixture is only worth its name if it holds what the tests above rely on.
  TempDir dir;
  testing::write_survey_archive(dir / "portal.dat");
  ASSERT_EQ(survey(dir / "portal.dat", dir / "s", {"--no-thumbnails"}).status, 0);
  std::set<std::string> formats, suggested;
  bool solid = false;
  for (const json& row : read_jsonl(dir / "s" / "surfaces.jsonl")) {
    // Only string values are counted, so error rows, whose format and suggested fields are not
    // strings, add nothing to the sets.
    if (row["format"].is_string()) formats.insert(row["format"]);
    if (row["suggested"].is_string()) suggested.insert(row["suggested"]);
    solid = solid || row["solid"] == true;
  }
  // Exact set equality: a format the fixture gains or loses fails here until the list is updated.
  EXPECT_EQ(formats, (std::set<std::string>{"A8", "A8R8G8B8", "CustomLscapeAlpha", "CustomLscapeR8G8B8", "Dxt1", "Dxt3",
                                            "Dxt5", "Index16", "P8", "R8G8B8"}));
  EXPECT_EQ(suggested, (std::set<std::string>{"Cloth", "Dirt", "Generic", "Stone"}));
  EXPECT_TRUE(solid);
}

TEST(Survey, DamagedSurfacesAreErrorRowsAndLeaveTheOtherRowsUnchanged) {
  TempDir dir;
  // The same fixture is written twice, with and without its damaged surfaces. The returned
  // description lists which ids were damaged.
  const auto archive = testing::write_survey_archive(dir / "damaged.dat", true);
  testing::write_survey_archive(dir / "clean.dat", false);
  const ProcessResult damaged = survey(dir / "damaged.dat", dir / "d", {"--no-thumbnails"});
  const ProcessResult clean = survey(dir / "clean.dat", dir / "c", {"--no-thumbnails"});
  ASSERT_EQ(damaged.status, 0) << damaged.err;
  ASSERT_EQ(clean.status, 0) << clean.err;

  std::map<std::string, std::vector<std::string>> clean_rows;
  for (const auto& record : testing::read_csv(read_file(dir / "c" / "surfaces.csv"))) clean_rows[record[0]] = record;
  std::set<std::string> expected_damaged;
  for (const auto& s : archive.surfaces) {
    // DIDs are formatted as 0x plus eight upper-case hex digits to match the table's first column.
    if (s.damaged) expected_damaged.insert(fmt::format("0x{:08X}", s.id));
  }
  const auto records = testing::read_csv(read_file(dir / "d" / "surfaces.csv"));
  std::size_t failed = 0;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const auto& record = records[i];
    if (!expected_damaged.contains(record[0])) {
      // A surface that decodes must give exactly the same cells whether or not damaged surfaces
      // sit beside it.
      EXPECT_EQ(record, clean_rows.at(record[0]));
      continue;
    }
    ++failed;
    // Column 20 is fixed by position, so the header is checked to name it "error" before it is
    // used.
    const std::size_t error = 20;
    EXPECT_EQ(records[0][error], "error");
    EXPECT_FALSE(record[error].empty()) << record[0];
    // In an error row every cell but the DID and the error is empty.
    for (std::size_t c = 1; c < record.size(); ++c) {
      if (c != error) {
        EXPECT_EQ(record[c], "") << record[0] << " column " << c;
      }
    }
  }
  EXPECT_EQ(failed, expected_damaged.size());
  // Both counts include one header, so the damaged table must be the clean table plus one row per
  // failure. For example, 31 clean keys and 3 failures give 34 records.
  EXPECT_EQ(records.size(), clean_rows.size() + failed);
  // The run's summary on stderr pads the label so the count starts at a fixed column.
  EXPECT_NE(damaged.err.find(fmt::format("Failed:      {}\n", failed)), std::string::npos) << damaged.err;
}

TEST(Survey, SameBytesForOneAndTwoJobs) {
  TempDir dir;
  testing::write_survey_archive(dir / "portal.dat");
  ASSERT_EQ(survey(dir / "portal.dat", dir / "one", {"--jobs", "1"}).status, 0);
  ASSERT_EQ(survey(dir / "portal.dat", dir / "two", {"--jobs", "2"}).status, 0);
  std::size_t files = 0;
  // Every file of the one-job run, thumbnails included, must have a byte-identical twin at the
  // same relative path of the two-job run.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "one")) {
    if (!entry.is_regular_file()) continue;
    const auto relative = std::filesystem::relative(entry.path(), dir / "one");
    EXPECT_EQ(read_file(entry.path()), read_file(dir / "two" / relative)) << relative;
    ++files;
  }
  std::size_t files_two = 0;
  // Counting the second tree as well catches files that only the two-job run wrote.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "two")) files_two += entry.is_regular_file();
  EXPECT_EQ(files, files_two);
  // More than three files ensures thumbnails were actually written and compared, not just the
  // tables.
  EXPECT_GT(files, 3u);
}

// Width and height from a PNG file's header chunk.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png) {
  // Reads four bytes as a big-endian unsigned value, as PNG stores its header integers.
  auto be32 = [&](std::size_t at) {
    return std::uint32_t{static_cast<std::uint8_t>(png[at])} << 24 | std::uint32_t{static_cast<std::uint8_t>(png[at + 1])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(png[at + 2])} << 8 | static_cast<std::uint8_t>(png[at + 3]);
  };
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Byte 25 is the IHDR colour type: 8 signature bytes, 4 length, 4 type, 4 width and 4 height
  // come before the bit depth at 24. Width and height sit at 16 and 20.
  EXPECT_EQ(png[25], 6) << "colour type RGBA";
  return {be32(16), be32(20)};
}

TEST(Survey, WritesThumbnailsForDecodedSurfacesAndListsWhatItWrote) {
  TempDir dir;
  testing::write_survey_archive(dir / "portal.dat");
  const ProcessResult r = survey(dir / "portal.dat", dir / "s");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto out = dir / "s";
  // stdout lists the written outputs one per line, in this order, each under the output directory.
  EXPECT_EQ(r.out, fmt::format("{0}/surfaces.csv\n{0}/surfaces.jsonl\n{0}/overrides.draft.csv\n{0}/thumbs\n{0}/look-alikes.js\n{0}/index.html\n",
                               out.string()));

  std::size_t thumbnails = 0;
  for (const json& row : read_jsonl(out / "surfaces.jsonl")) {
    const auto path = out / "thumbs" / (row["did"].get<std::string>() + ".png");
    // Error rows have a non-numeric width, and zero-sized surfaces have no pixels. Neither may get
    // a thumbnail.
    const bool has_pixels = row["width"].is_number() && row["width"] != 0 && row["height"] != 0;
    ASSERT_EQ(std::filesystem::exists(path), has_pixels) << row["did"];
    if (!has_pixels) continue;
    ++thumbnails;
    const auto [w, h] = png_size(read_file(path));
    const std::uint32_t width = row["width"], height = row["height"];
    // Solid surfaces get a fixed 16x16 thumbnail. Others up to 128 on their longer side keep their
    // size, and larger ones are scaled so the longer side is 128.
    if (row["solid"] == true) {
      EXPECT_EQ(std::pair(w, h), std::pair(16u, 16u));
    } else if (std::max(width, height) <= 128) {
      EXPECT_EQ(std::pair(w, h), std::pair(width, height));
    } else {
      EXPECT_EQ(std::max(w, h), 128u) << row["did"];
      // Aspect kept to the nearest pixel.
      EXPECT_NEAR(static_cast<double>(w) / h, static_cast<double>(width) / height, 0.5 * std::max(1.0 / h, static_cast<double>(w) / h / h)) << row["did"];
    }
  }
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(out / "thumbs")) files += entry.is_regular_file();
  // The thumbs directory must hold exactly one file per surface with pixels, nothing extra.
  EXPECT_EQ(files, thumbnails);
}

TEST(Survey, FailuresAndUsageErrorsSetTheExitStatus) {
  TempDir dir;
  testing::write_survey_archive(dir / "portal.dat");
  const std::string missing = (dir / "none.dat").string();
  ProcessResult r = survey(missing, dir / "s");
  EXPECT_EQ(r.status, 1);
  // The full stderr is compared: the loading line, then the error and its single cause.
  EXPECT_EQ(r.err, "Loading portal dat: " + missing + "\nError: Failed to open file at " + missing +
                       ": No such file or directory\n\nCaused by:\n    No such file or directory\n");

  // An output that cannot be written: a plain file stands where the directory goes.
  std::ofstream(dir / "blocked") << "x";
  r = survey(dir / "portal.dat", dir / "blocked" / "s");
  EXPECT_EQ(r.status, 1);
  // The failure names the thumbs directory it could not create under the blocked path.
  EXPECT_NE(r.err.find("Error: create directory " + (dir / "blocked" / "s" / "thumbs").string()), std::string::npos) << r.err;

  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"survey", "--jobs", "0"}, {"survey", "--frobnicate"}, {"nonsense"}, {"show"}}) {
    r = run_process(TARNVALE_PATH, args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.err.empty());
  }
  // Help is not an error: it exits 0 and goes to stdout.
  r = run_process(TARNVALE_PATH, {"survey", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--no-thumbnails"), std::string::npos);
}

TEST(Show, PrintsTheSurveyRowAndWritesTheFullImage) {
  TempDir dir;
  const auto archive = testing::write_survey_archive(dir / "portal.dat");
  ASSERT_EQ(survey(dir / "portal.dat", dir / "s", {"--no-thumbnails"}).status, 0);
  const auto rows = read_jsonl(dir / "s" / "surfaces.jsonl");
  std::size_t shown = 0;
  for (const json& row : rows) {
    // Error rows are skipped; damaged surfaces are checked separately below.
    if (!row["error"].is_null()) continue;
    const std::string did = row["did"];
    // Lower case and prefixes as surface-dump accepts them.
    const std::string typed = "0x0x" + did.substr(2);
    const ProcessResult r =
        run_process(TARNVALE_PATH, {"show", "--did", typed, "--portal-dat", (dir / "portal.dat").string(), "--png",
                                    (dir / (did + ".png")).string()});
    // A zero-width surface makes show exit 1, yet its row is still printed and checked below.
    ASSERT_EQ(r.status, row["width"] == 0 ? 1 : 0) << did << r.err;
    // Without an override table, show does not survey the archive for the
    // surface's group and look-alikes.
    json surveyed = row;
    for (const char* key : {"group", "group_size", "similar"}) surveyed.erase(key);
    EXPECT_EQ(json::parse(r.out), surveyed) << did;
    EXPECT_TRUE(r.out.starts_with("{\n  \"did\": ")) << "pretty-printed";
    // Only surfaces with pixels have a PNG, which must be full size, not a thumbnail.
    if (row["width"] == 0) continue;
    const auto [w, h] = png_size(read_file(dir / (did + ".png")));
    EXPECT_EQ(w, row["width"]);
    EXPECT_EQ(h, row["height"]);
    ++shown;
  }
  // More than ten images written ensures the loop did not pass by skipping nearly every row.
  EXPECT_GT(shown, 10u);

  // A surface that does not decode fails as surface-dump fails.
  for (const auto& s : archive.surfaces) {
    if (!s.damaged) continue;
    const std::string did = fmt::format("0x{:08X}", s.id);
    const ProcessResult show = run_process(TARNVALE_PATH, {"show", "--did", did, "--portal-dat", (dir / "portal.dat").string()});
    const ProcessResult dump =
        run_process(SURFACE_DUMP_PATH, {"--did", did, "--portal-dat", (dir / "portal.dat").string(), "--no-preview"});
    // Exit status and stderr must match surface-dump's exactly, and nothing may go to stdout.
    EXPECT_EQ(show.status, 1) << s.what;
    EXPECT_EQ(show.out, "");
    EXPECT_EQ(show.err, dump.err) << s.what;
  }
}

}  // namespace
}  // namespace tarnvale
