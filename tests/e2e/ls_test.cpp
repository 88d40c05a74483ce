// tarnvale ls on the generator's demo pair: every directory entry once, in
// identifier order, with its stored size, compression flag, offset and
// kind, then the totals per top byte; as text and as JSON Lines.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "run_process.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using testing::run_process;

// Splits at '\n'. A final newline adds no empty last element, but a blank line in the middle is
// kept as "", which the text test relies on.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits on any run of whitespace, so the padding between aligned columns does not affect the
// comparison.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::stringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The kind each archive's records must be listed as.
std::string portal_kind(std::uint32_t id) {
  // The kind depends only on the top byte: 0x08000002 >> 24 is 0x08, which gives "Surface". Any
  // top byte not in this map is listed as "-".
  const std::map<std::uint32_t, std::string> kinds = {{0x01, "GfxObj"}, {0x02, "SetupModel"}, {0x08, "Surface"}};
  const auto kind = kinds.find(id >> 24);
  return kind == kinds.end() ? "-" : kind->second;
}

std::string cell_kind(std::uint32_t id) {
  // Only the low 16 bits matter. For example, 0x1234FFFE gives LandblockInfo, while 0x1234FFFF and
  // 0x12340000 give "-". Any other value gives EnvCell.
  const std::uint32_t low = id & 0xFFFF;
  if (low == 0xFFFE) return "LandblockInfo";
  return low == 0xFFFF || low == 0 ? "-" : "EnvCell";
}

// Every entry is counted twice, once under its top byte formatted like "0x08" and once under
// "all". The map sorts "all" after every "0x.." key because '0' sorts before 'a', which matches
// the order ls prints.
std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> totals_by_top_byte(const DatDatabase& archive) {
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> totals;
  for (const DatFileEntry& e : archive.entries()) {
    for (const std::string& key : {fmt::format("0x{:02X}", e.id >> 24), std::string("all")}) {
      totals[key].first += 1;
      totals[key].second += e.size;
    }
  }
  return totals;
}

class Ls : public ::testing::TestWithParam<const char*> {
 protected:
  // The generator runs once for the whole suite. dir_ is a static pointer so the directory
  // outlives each test; it is deleted in TearDownTestSuite.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    const auto r = run_process(TARNVALE_GEN_PATH, {"--out", dir_->path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() { delete dir_; }

  std::string path() const { return (*dir_ / GetParam()).string(); }
  // Cell-style kinds apply to any parameter whose file name contains "cell"; every other archive
  // uses the portal kinds.
  bool is_cell() const { return std::string(GetParam()).find("cell") != std::string::npos; }

  static testing::TempDir* dir_;
};
testing::TempDir* Ls::dir_ = nullptr;

TEST_P(Ls, TextListsEveryEntryInOrderThenTheTotals) {
  const auto archive = DatDatabase::open(path());
  ASSERT_TRUE(archive);
  const auto r = run_process(TARNVALE_PATH, {"ls", "--dat", path()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Loading dat: " + path() + "\n");

  const std::vector<std::string> lines = lines_of(r.out);
  const std::size_t n = archive->entries().size();
  const auto totals = totals_by_top_byte(*archive);
  // One header line, one line per entry, a blank line, the totals header, and one line per totals
  // key (including "all").
  ASSERT_EQ(lines.size(), 1 + n + 2 + totals.size());
  EXPECT_EQ(words_of(lines[0]), (std::vector<std::string>{"id", "size", "compressed", "offset", "kind"}));
  std::size_t i = 1;
  for (const DatFileEntry& e : archive->entries()) {
    const std::vector<std::string> expected = {fmt::format("0x{:08X}", e.id), std::to_string(e.size),
                                               e.compressed() ? "yes" : "no", fmt::format("0x{:08X}", e.offset),
                                               is_cell() ? cell_kind(e.id) : portal_kind(e.id)};
    EXPECT_EQ(words_of(lines[i]), expected) << lines[i];
    // Every column is padded to the header's width except kind, which ends the line. So each
    // length equals the header's length, minus the four letters of "kind", plus the length of its
    // own kind.
    EXPECT_EQ(lines[i].size(), lines[0].size() - 4 + expected[4].size()) << "columns aligned: " << lines[i];
    ++i;
  }
  EXPECT_EQ(lines[i++], "");
  EXPECT_EQ(words_of(lines[i++]), (std::vector<std::string>{"top", "byte", "entries", "bytes"}));
  for (; i < lines.size(); ++i) {
    const std::vector<std::string> words = words_of(lines[i]);
    ASSERT_EQ(words.size(), 3u) << lines[i];
    ASSERT_TRUE(totals.contains(words[0])) << lines[i];
    EXPECT_EQ(words[1], std::to_string(totals.at(words[0]).first)) << lines[i];
    EXPECT_EQ(words[2], std::to_string(totals.at(words[0]).second)) << lines[i];
  }
  // The "all" total is printed last.
  EXPECT_EQ(words_of(lines.back())[0], "all");
}

TEST_P(Ls, JsonLinesHoldTheSame) {
  const auto archive = DatDatabase::open(path());
  ASSERT_TRUE(archive);
  const auto r = run_process(TARNVALE_PATH, {"ls", "--dat", path(), "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  const auto totals = totals_by_top_byte(*archive);
  // JSON mode has no header or blank lines: one object per entry, then one object per totals key.
  ASSERT_EQ(lines.size(), archive->entries().size() + totals.size());
  std::size_t i = 0;
  for (const DatFileEntry& e : archive->entries()) {
    const auto o = nlohmann::json::parse(lines[i++]);
    EXPECT_EQ(o["id"], fmt::format("0x{:08X}", e.id));
    EXPECT_EQ(o["size"], e.size);
    EXPECT_EQ(o["compressed"], e.compressed());
    EXPECT_EQ(o["offset"], fmt::format("0x{:08X}", e.offset));
    const std::string kind = is_cell() ? cell_kind(e.id) : portal_kind(e.id);
    // A kind printed as "-" in text mode becomes null in JSON.
    EXPECT_EQ(o["kind"], kind == "-" ? nlohmann::json(nullptr) : nlohmann::json(kind));
  }
  for (; i < lines.size(); ++i) {
    const auto o = nlohmann::json::parse(lines[i]);
    // at() throws if the top_byte key is unknown, so every totals object must name a key that
    // totals_by_top_byte produced.
    const auto& [entries, bytes] = totals.at(o["top_byte"].get<std::string>());
    EXPECT_EQ(o["entries"], entries);
    EXPECT_EQ(o["bytes"], bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(DemoArchives, Ls, ::testing::Values("client_portal.dat", "client_cell_1.dat"));

TEST(LsErrors, MissingArchiveFailsWithStatusOne) {
  const auto r = run_process(TARNVALE_PATH, {"ls", "--dat", "/nonexistent/archive.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The loading line is printed before the failure. The error ends with a "Caused by" section that
  // repeats the operating system's message.
  EXPECT_EQ(r.err, "Loading dat: /nonexistent/archive.dat\nError: Failed to open file at /nonexistent/archive.dat: "
                   "No such file or directory\n\nCaused by:\n    No such file or directory\n");
}

}  // namespace
}  // namespace tarnvale
