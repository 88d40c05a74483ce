// tarnvale survey --baseline: what changed between two versions of an
// archive, told from the earlier survey's surfaces.jsonl alone.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "csv_reader.hpp"
#include "file_text.hpp"
#include "run_process.hpp"
#include "survey_files.hpp"
#include "survey_archive.hpp"
#include "temp_dir.hpp"
#include "update_pair.hpp"

namespace tarnvale {
namespace {

using nlohmann::json;
using testing::csv_rows_by_did;
using testing::jsonl_rows_by_did;
using testing::ProcessResult;
using testing::read_csv;
using testing::read_file;
using testing::run_process;
using testing::TempDir;

// Formats with eight upper-case digits to match the "did" keys of the survey files. For example,
// 0x8000101 becomes "0x08000101".
std::string hex(std::uint32_t id) { return fmt::format("0x{:08X}", id); }

ProcessResult survey(const std::filesystem::path& portal, const std::filesystem::path& out,
                     std::vector<std::string> extra = {}) {
  // Extra options follow --out, so a test can add --baseline and --jobs.
  std::vector<std::string> args = {"survey", "--portal-dat", portal.string(), "--out", out.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_process(TARNVALE_PATH, args);
}

// Every file under a directory with its bytes.
std::map<std::string, std::string> tree(const std::filesystem::path& dir) {
  // Maps each file's path, relative to dir, to its bytes. Two snapshots compare equal only if no
  // file was added, removed or changed.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files[std::filesystem::relative(entry.path(), dir).string()] = read_file(entry.path());
  }
  return files;
}

// The pair surveyed: the earlier version first, then the later one against it.
struct Updated {
  // The members are initialised in declaration order, and each uses the ones before it. The
  // directory comes first, then the pair of archives written into it, then the first survey. Last
  // is the second survey, which uses the first survey's output as its baseline. --jobs 1 fixes the
  // order of work.
  TempDir dir;
  testing::UpdatePair pair = testing::write_update_pair(dir / "before.dat", dir / "after.dat");
  ProcessResult first = survey(dir / "before.dat", dir / "first", {"--jobs", "1"});
  ProcessResult second = survey(dir / "after.dat", dir / "second", {"--baseline", (dir / "first").string(), "--jobs", "1"});
};

TEST(Baseline, EverySurfaceGetsItsChange) {
  Updated u;
  ASSERT_EQ(u.first.status, 0) << u.first.err;
  ASSERT_EQ(u.second.status, 0) << u.second.err;
  const auto csv = csv_rows_by_did(u.dir / "second" / "surfaces.csv");
  const auto jsonl = jsonl_rows_by_did(u.dir / "second" / "surfaces.jsonl");
  const auto before = csv_rows_by_did(u.dir / "first" / "surfaces.csv");
  // There must be exactly one row per surface of the pair: none missing and none extra.
  ASSERT_EQ(csv.size(), u.pair.surfaces.size());
  for (const auto& expected : u.pair.surfaces) {
    const auto& row = csv.at(hex(expected.did));
    EXPECT_EQ(row.at("change"), expected.change) << expected.what;
    EXPECT_EQ(jsonl.at(hex(expected.did))["change"], expected.change) << expected.what;
    if (expected.change == "failed") {
      // A failed surface's error text is the usual message, then a space and the note about the
      // baseline.
      EXPECT_TRUE(row.at("error").ends_with(" " + expected.error_note)) << row.at("error");
      EXPECT_EQ(row.at("picture"), "") << expected.what;
      EXPECT_TRUE(jsonl.at(hex(expected.did))["picture"].is_null()) << expected.what;
      // The usual text comes first, as a survey without a baseline writes it.
      const std::string usual = row.at("error").substr(0, row.at("error").size() - expected.error_note.size() - 1);
      EXPECT_TRUE(usual.starts_with("get_file Texture 0x06FFFF")) << usual;
    } else {
      // A decoded surface's picture is a 32-character digest, with no error.
      EXPECT_EQ(row.at("picture").size(), 32u) << expected.what;
      EXPECT_EQ(row.at("error"), "") << expected.what;
    }
    // The picture digest decides between picture and the rest.
    if (expected.change == "same" || expected.change == "flags") {
      EXPECT_EQ(row.at("picture"), before.at(hex(expected.did)).at("picture")) << expected.what;
    }
  }
  // change follows picture in both files.
  const auto header = read_csv(read_file(u.dir / "second" / "surfaces.csv"))[0];
  const auto picture = std::ranges::find(header, "picture");
  ASSERT_NE(picture, header.end());
  EXPECT_EQ(*(picture + 1), "change");
  const std::string jsonl_text = read_file(u.dir / "second" / "surfaces.jsonl");
  // ordered_json keeps the keys in file order, so checking which key follows "picture" is
  // meaningful. Only the first line is parsed.
  const auto first_object = nlohmann::ordered_json::parse(jsonl_text.substr(0, jsonl_text.find('\n')));
  std::vector<std::string> keys;
  for (const auto& item : first_object.items()) keys.push_back(item.key());
  EXPECT_EQ(*(std::ranges::find(keys, "picture") + 1), "change");
  // Without a baseline, there is no change column.
  const auto plain_header = read_csv(read_file(u.dir / "first" / "surfaces.csv"))[0];
  // The first survey ran without --baseline, so its header must lack the change column.
  EXPECT_EQ(std::ranges::find(plain_header, "change"), plain_header.end());
}

TEST(Baseline, RemovedSurfacesAndTheirMoves) {
  Updated u;
  ASSERT_EQ(u.second.status, 0) << u.second.err;
  const std::string text = read_file(u.dir / "second" / "removed.csv");
  const auto before = csv_rows_by_did(u.dir / "first" / "surfaces.csv");
  // The expected text is built in the order of the pair's removed list, header first. A surface
  // that moved gets its new identifier, and the rest get an empty moved_to.
  std::string expected = "did,picture,moved_to,note\n";
  for (const auto& removed : u.pair.removed) {
    const std::string picture = before.at(hex(removed.did)).at("picture");
    // The picture cell is empty exactly when the pair marks the removed surface as unpictured.
    EXPECT_EQ(picture.empty(), !removed.pictured) << hex(removed.did);
    expected += fmt::format("{},{},{},{}\n", hex(removed.did), picture, removed.moved_to ? hex(removed.moved_to) : "",
                            removed.note);
  }
  EXPECT_EQ(text, expected);
  // The summary line on standard error must match exactly, including the newlines around it.
  EXPECT_NE(u.second.err.find("\nChanged since baseline: 4 new, 2 picture, 3 flags, 4 removed (2 moved), 3 same\n"),
            std::string::npos)
      << u.second.err;
  // The baseline is of the same archive, so no warning may appear.
  EXPECT_EQ(u.second.err.find("Warning"), std::string::npos) << u.second.err;
  EXPECT_NE(u.second.out.find("removed.csv"), std::string::npos);
}

TEST(Baseline, SameBytesWhateverTheJobs) {
  Updated u;
  ASSERT_EQ(u.second.status, 0) << u.second.err;
  // The same baseline with two jobs must give byte-identical output files.
  const ProcessResult two =
      survey(u.dir / "after.dat", u.dir / "two", {"--baseline", (u.dir / "first").string(), "--jobs", "2"});
  ASSERT_EQ(two.status, 0) << two.err;
  for (const char* file : {"surfaces.csv", "surfaces.jsonl", "removed.csv"}) {
    EXPECT_EQ(read_file(u.dir / "two" / file), read_file(u.dir / "second" / file)) << file;
  }
}

TEST(Baseline, OfAnotherArchiveWarnsAndGoesOn) {
  Updated u;
  testing::write_survey_archive(u.dir / "other.dat");
  // An unrelated archive against this baseline still succeeds. The overlap falls under the
  // threshold, so only a warning is printed, and removed.csv is still written.
  const ProcessResult r = survey(u.dir / "other.dat", u.dir / "other", {"--baseline", (u.dir / "first").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("\nWarning: the survey and its baseline share only 0 of their "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(under 10 %): the baseline may be of another archive\n"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(u.dir / "other" / "removed.csv"));
}

// A baseline that cannot be used is refused before anything is written:
// the earlier survey in --out stays as it was.
TEST(Baseline, BadBaselinesAreRefusedAndNothingIsWritten) {
  Updated u;
  ASSERT_EQ(u.first.status, 0) << u.first.err;
  const std::filesystem::path out = u.dir / "out";
  // A default survey fills out, and its tree is kept to prove that each refused run leaves it
  // untouched.
  ASSERT_EQ(survey(u.dir / "before.dat", out).status, 0);
  const auto earlier = tree(out);
  ASSERT_TRUE(earlier.contains("index.html"));

  auto baseline_with = [&](const std::string& name, const std::string& text) {
    std::filesystem::create_directories(u.dir / name);
    // Binary mode writes the text byte for byte, with no newline translation.
    std::ofstream(u.dir / name / "surfaces.jsonl", std::ios::binary) << text;
    return u.dir / name;
  };
  const std::string good = read_file(u.dir / "first" / "surfaces.jsonl");
  std::string old_format;  // as surveys wrote it before they recorded pictures
  {
    std::istringstream in(good);
    for (std::string line; std::getline(in, line);) {
      json row = json::parse(line);
      // Drops "picture" from every row, keeping the rest of each row as written.
      row.erase("picture");
      old_format += row.dump() + "\n";
    }
  }
  std::filesystem::create_directories(u.dir / "empty");
  std::ofstream(u.dir / "a-file") << "x";
  const std::string second_line_start = good.substr(0, good.find('\n') + 1);

  struct Case {
    std::filesystem::path baseline;
    std::string message;
  };
  auto jsonl = [&](const char* name) { return (u.dir / name / "surfaces.jsonl").string(); };
  const std::vector<Case> cases = {
      {u.dir / "missing", fmt::format("the baseline {} does not exist", (u.dir / "missing").string())},
      {u.dir / "a-file", fmt::format("the baseline {} is not a directory", (u.dir / "a-file").string())},
      {u.dir / "empty", fmt::format("the baseline {} holds no surfaces.jsonl: give the output directory of an "
                                    "earlier survey",
                                    (u.dir / "empty").string())},
      {baseline_with("not-json", second_line_start + "did,category\n"),
       fmt::format("{}:2: the line is not a JSON object with a \"did\"", jsonl("not-json"))},
      {baseline_with("array", second_line_start + "[\"0x08000001\"]\n"),
       fmt::format("{}:2: the line is not a JSON object with a \"did\"", jsonl("array"))},
      {baseline_with("no-did", "\n{\"picture\": null}\n"),
       fmt::format("{}:2: the line is not a JSON object with a \"did\"", jsonl("no-did"))},
      {baseline_with("bad-did", "{\"did\": \"0xZZ\", \"picture\": null}\n"),
       fmt::format("{}:1: the \"did\" is not a hexadecimal identifier", jsonl("bad-did"))},
      {baseline_with("twice", second_line_start + second_line_start),
       fmt::format("{}:2: 0x08000001 is listed twice: on line 1 and on this line", jsonl("twice"))},
      {baseline_with("bad-picture", "{\"did\": \"0x08000001\", \"picture\": \"ABC\"}\n"),
       fmt::format("{}:1: the \"picture\" is not 32 lower-case hexadecimal digits", jsonl("bad-picture"))},
      {baseline_with("no-flags", "{\"did\": \"0x08000001\", \"picture\": \"" + std::string(32, 'a') + "\"}\n"),
       fmt::format("{}:1: a decoded surface needs its \"surface_type\", \"solid\" and \"texture\" as a survey "
                   "writes them",
                   jsonl("no-flags"))},
      {baseline_with("old", old_format),
       fmt::format("{} has no \"picture\" keys: it was written before surveys recorded each surface's picture; "
                   "survey the earlier archive again to make it a baseline",
                   jsonl("old"))},
  };
  // Each bad baseline must fail with status 1, print nothing on standard output, print exactly one
  // error line, and leave out unchanged.
  for (const Case& c : cases) {
    const ProcessResult r = survey(u.dir / "after.dat", out, {"--baseline", c.baseline.string()});
    EXPECT_EQ(r.status, 1) << c.baseline;
    EXPECT_EQ(r.out, "") << c.baseline;
    EXPECT_EQ(r.err, "Error: " + c.message + "\n") << c.baseline;
    EXPECT_EQ(tree(out), earlier) << c.baseline;
  }
}

}  // namespace
}  // namespace tarnvale
