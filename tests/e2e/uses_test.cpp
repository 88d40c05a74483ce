// tarnvale uses on a built fixture world and on generated archives: its
// counts against surface-dump --sample-uses, its totals against its own
// rows, the same bytes for any number of workers, and its exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "file_text.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"
#include "use_world.hpp"

namespace tarnvale {
namespace {

using testing::read_file;

using testing::ProcessResult;
using testing::run_process;
namespace world = testing::use_world;

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

std::uint32_t hex(const std::string& text) { return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)); }

// by_landblock.csv read back: landblock -> surface -> refs, after checking
// the header, that every count is positive and that the rows are sorted.
using Table = std::map<std::uint16_t, std::map<std::uint32_t, std::uint64_t>>;

Table read_by_landblock(const std::filesystem::path& path) {
  const std::vector<std::string> lines = split(read_file(path), '\n');
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return {};
  EXPECT_EQ(lines[0], "landblock,surface,refs");
  Table table;
  std::pair<std::uint32_t, std::uint32_t> previous{0, 0};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = split(lines[i], ',');
    EXPECT_EQ(cells.size(), 3u) << lines[i];
    EXPECT_EQ(cells[0].size(), 6u) << lines[i];
    EXPECT_EQ(cells[1].size(), 10u) << lines[i];
    const auto landblock = static_cast<std::uint16_t>(hex(cells[0]));
    const std::uint32_t surface = hex(cells[1]);
    const std::uint64_t refs = std::stoull(cells[2]);
    EXPECT_GT(refs, 0u) << lines[i];
    if (i > 1) {
      EXPECT_LT(previous, std::pair(std::uint32_t{landblock}, surface)) << lines[i];
    }
    previous = {landblock, surface};
    table[landblock][surface] = refs;
  }
  return table;
}

// by_surface.csv as it must follow from the rows, worked out here apart
// from the tool: sums, landblock counts, the top landblock (lowest on a
// tie), ordered by refs descending then surface.
std::string expected_by_surface(const Table& table) {
  struct Total {
    std::uint64_t refs = 0, landblocks = 0, top_refs = 0;
    std::uint16_t top = 0;
  };
  std::map<std::uint32_t, Total> totals;
  for (const auto& [landblock, surfaces] : table) {
    for (const auto& [surface, refs] : surfaces) {
      Total& t = totals[surface];
      t.refs += refs;
      t.landblocks += 1;
      if (refs > t.top_refs) {
        t.top_refs = refs;
        t.top = landblock;
      }
    }
  }
  std::vector<std::pair<std::uint32_t, Total>> rows(totals.begin(), totals.end());
  std::ranges::stable_sort(rows, [](const auto& a, const auto& b) { return a.second.refs > b.second.refs; });
  std::string text = "surface,refs,landblocks,top_landblock,top_refs\n";
  for (const auto& [surface, t] : rows) {
    text += fmt::format("0x{:08X},{},{},0x{:04X},{}\n", surface, t.refs, t.landblocks, t.top, t.top_refs);
  }
  return text;
}

struct Archives {
  std::string portal, cell;
};

ProcessResult run_uses(const Archives& a, const std::filesystem::path& out, unsigned jobs) {
  return run_process(TARNVALE_PATH, {"uses", "--portal-dat", a.portal, "--cell-dat", a.cell, "--out", out.string(),
                                     "--jobs", std::to_string(jobs)});
}

// What surface-dump --sample-uses prints for one surface in one landblock.
std::uint64_t sample_uses(const Archives& a, std::uint32_t surface, std::uint16_t landblock) {
  const auto r = run_process(SURFACE_DUMP_PATH, {"--did", fmt::format("0x{:08X}", surface), "--portal-dat", a.portal,
                                                 "--cell-dat", a.cell, "--landblock", fmt::format("0x{:04X}", landblock),
                                                 "--sample-uses", "--no-preview"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string prefix = fmt::format("Polygons in LB 0x{:04X} referencing 0x{:08X}: ", landblock, surface);
  const auto at = r.out.rfind(prefix);
  EXPECT_NE(at, std::string::npos) << r.out;
  return at == std::string::npos ? ~std::uint64_t{0} : std::stoull(r.out.substr(at + prefix.size()));
}

// Every surface uses lists for the landblock, plus `absent` (which it must
// not list), counts as surface-dump counts it.
void expect_landblock_agrees(const Archives& a, const Table& table, std::uint16_t landblock, std::uint32_t absent) {
  const auto row = table.find(landblock);
  const std::map<std::uint32_t, std::uint64_t> listed = row == table.end() ? decltype(listed){} : row->second;
  EXPECT_FALSE(listed.contains(absent));
  for (const auto& [surface, refs] : listed) {
    EXPECT_EQ(refs, sample_uses(a, surface, landblock)) << fmt::format("LB 0x{:04X} 0x{:08X}", landblock, surface);
  }
  EXPECT_EQ(sample_uses(a, absent, landblock), 0u) << fmt::format("LB 0x{:04X} 0x{:08X}", landblock, absent);
}

struct FixtureWorld {
  testing::TempDir dir;
  Archives archives{(dir / "client_portal.dat").string(), (dir / "client_cell_1.dat").string()};
  FixtureWorld() { world::write(dir.path()); }
};

TEST(Uses, CountsEqualSurfaceDumpForEveryLandblock) {
  FixtureWorld w;
  const auto r = run_uses(w.archives, w.dir / "uses", 2);
  ASSERT_EQ(r.status, 0) << r.err;
  const Table table = read_by_landblock(w.dir / "uses" / "by_landblock.csv");
  // The world's landblocks and, with nothing to count, a terrain-only one
  // and one holding only a record at low half 0x0000.
  std::vector<std::uint16_t> landblocks = world::kLandblocks;
  landblocks.insert(landblocks.end(), {0x1238, 0x1239});
  const std::vector<std::uint32_t> surfaces = {world::kS1, world::kS2, world::kS3, world::kS4, world::kUnused};
  for (std::uint16_t landblock : landblocks) {
    // The first surface of the portal archive not listed here is the one
    // that must count 0 (kUnused at the latest).
    const auto row = table.find(landblock);
    const std::uint32_t absent = *std::ranges::find_if(
        surfaces, [&](std::uint32_t s) { return row == table.end() || !row->second.contains(s); });
    expect_landblock_agrees(w.archives, table, landblock, absent);
  }
  // Landblocks without references have no rows; the others all do.
  std::set<std::uint16_t> with_rows;
  for (const auto& [landblock, surfaces_of] : table) with_rows.insert(landblock);
  EXPECT_EQ(with_rows, (std::set<std::uint16_t>{0x0000, 0x1234, 0x1235, 0x1236, 0xFFFF}));
}

TEST(Uses, SameBytesForAnyJobsTotalsAreTheRowsSumsAndTheSummaryTellsTheFigures) {
  FixtureWorld w;
  std::string by_landblock, by_surface;
  for (unsigned jobs : {1u, 2u, 3u}) {
    const auto out = w.dir / fmt::format("uses-{}", jobs);
    const auto r = run_uses(w.archives, out, jobs);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, (out / "by_landblock.csv").string() + "\n" + (out / "by_surface.csv").string() + "\n" +
                         (out / "world.png").string() + "\n");
    const std::vector<std::string> err = split(r.err, '\n');
    ASSERT_EQ(err.size(), 8u) << r.err;
    EXPECT_EQ(err[0], "Loading portal dat: " + w.archives.portal);
    EXPECT_EQ(err[1], "Loading cell dat: " + w.archives.cell);
    EXPECT_TRUE(err[2].starts_with("Scanned 6 landblocks in ")) << err[2];
    EXPECT_EQ(err[3], "Skipped:     6 records");
    EXPECT_EQ(err[4], "Surfaces:    4 used");
    EXPECT_EQ(err[5], "References:  41");
    // 0x1234's 7 + 6 + 12 + 2.
    EXPECT_EQ(err[6], "World map:   largest total 27 references in landblock 0x1234");
    // G4 and P4 of the eight objects placed are missing: more than a tenth.
    EXPECT_EQ(err[7], "Warning: 2 of the 8 portal records the cell archive references are not in the portal "
                      "archive; the two archives may not belong to the same client version");
    if (jobs == 1) {
      by_landblock = read_file(out / "by_landblock.csv");
      by_surface = read_file(out / "by_surface.csv");
      EXPECT_EQ(by_surface, expected_by_surface(read_by_landblock(out / "by_landblock.csv")));
    } else {
      EXPECT_EQ(read_file(out / "by_landblock.csv"), by_landblock) << jobs;
      EXPECT_EQ(read_file(out / "by_surface.csv"), by_surface) << jobs;
    }
  }
  // The totals by hand: S3 18 (12 of them in 0x1234), S1 11, S2 10, S4 2.
  EXPECT_EQ(by_surface,
            "surface,refs,landblocks,top_landblock,top_refs\n"
            "0x08000303,18,3,0x1234,12\n"
            "0x08000101,11,4,0x1234,7\n"
            "0x08000202,10,3,0x1234,6\n"
            "0x08000404,2,1,0x1234,2\n");
}

TEST(Uses, GeneratedArchivesAgreeWithSurfaceDumpAndAcrossJobs) {
  testing::TempDir dir;
  const auto generated = run_process(TARNVALE_GEN_PATH, {"--out", dir.path().string(), "--seed", "5"});
  ASSERT_EQ(generated.status, 0) << generated.err;
  const Archives a{(dir / "client_portal.dat").string(), (dir / "client_cell_1.dat").string()};
  ASSERT_EQ(run_uses(a, dir / "j1", 1).status, 0);
  const auto r = run_uses(a, dir / "j2", 2);
  ASSERT_EQ(r.status, 0) << r.err;
  // A handful of the generated world's objects are missing, too few to
  // suspect another client version.
  EXPECT_EQ(r.err.find("Warning"), std::string::npos) << r.err;
  for (const char* name : {"by_landblock.csv", "by_surface.csv", "world.png"}) {
    EXPECT_EQ(read_file(dir / "j1" / name), read_file(dir / "j2" / name)) << name;
  }
  const Table table = read_by_landblock(dir / "j1" / "by_landblock.csv");
  EXPECT_EQ(read_file(dir / "j1" / "by_surface.csv"), expected_by_surface(table));

  // Every landblock, for every surface listed there and one that is not.
  // surface-dump can only count a surface it can decode, so the damaged
  // surfaces the manifest names are left to the fixture world's test.
  std::set<std::uint32_t> damaged;
  std::vector<std::uint32_t> named;
  for (const std::string& line : split(read_file(dir / "manifest.txt"), '\n')) {
    const std::vector<std::string> words = split(line, ' ');
    if (words.size() >= 2 && words[0] == "damaged") damaged.insert(hex(words[1]));
    if (words.size() >= 2 && words[0] == "surface") named.push_back(hex(words[1]));
  }
  ASSERT_FALSE(damaged.empty());
  ASSERT_GT(table.size(), 10u);
  // Each check runs surface-dump once per surface; under the sanitizers, a
  // spread of every fourth landblock keeps the stage's time in bounds.
#ifdef TARNVALE_SANITIZED_TESTS
  constexpr std::size_t stride = 4;
#else
  constexpr std::size_t stride = 1;
#endif
  std::size_t index = 0;
  for (const auto& [landblock, surfaces] : table) {
    if (index++ % stride != 0) continue;
    const auto absent = std::ranges::find_if(named, [&](std::uint32_t s) { return !surfaces.contains(s); });
    ASSERT_NE(absent, named.end());
    Table decodable{{landblock, {}}};
    for (const auto& [surface, refs] : surfaces) {
      if (!damaged.contains(surface)) decodable[landblock][surface] = refs;
    }
    expect_landblock_agrees(a, decodable, landblock, *absent);
  }
}

TEST(Uses, ExitStatuses) {
  FixtureWorld w;
  std::ofstream(w.dir / "a-file") << "x";
  const std::string missing = (w.dir / "nope.dat").string();
  const std::string portal_line = "Loading portal dat: " + w.archives.portal + "\n";
  const std::string cell_line = "Loading cell dat: " + w.archives.cell + "\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;  // the whole of standard error, or its start for usage errors
  };
  const std::string not_found = "Error: Failed to open file at " + missing +
                                ": No such file or directory\n\nCaused by:\n    No such file or directory\n";
  const std::string out = (w.dir / "out").string();
  const std::string under_file = (w.dir / "a-file" / "d").string();
  const std::vector<Case> cases = {
      {"missing portal archive",
       {"--portal-dat", missing, "--cell-dat", w.archives.cell, "--out", out},
       1,
       "Loading portal dat: " + missing + "\n" + not_found},
      {"missing cell archive",
       {"--portal-dat", w.archives.portal, "--cell-dat", missing, "--out", out},
       1,
       portal_line + "Loading cell dat: " + missing + "\n" + not_found},
      {"output under a file",
       {"--portal-dat", w.archives.portal, "--cell-dat", w.archives.cell, "--out", under_file},
       1,
       portal_line + cell_line + "Error: create directory " + under_file + "\n\nCaused by:\n    Not a directory\n"},
      {"no workers", {"--out", out, "--jobs", "0"}, 2, "ERROR: ValidationError: --jobs"},
      {"unknown option", {"--out", out, "--landblock", "0x1234"}, 2, "ERROR: "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"uses"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run_process(TARNVALE_PATH, args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    if (c.status == 2) {
      EXPECT_TRUE(r.err.starts_with(c.err)) << c.what << ": " << r.err;
    } else {
      EXPECT_EQ(r.err, c.err) << c.what;
    }
    // Every failure comes before anything is created.
    EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
  }
}

}  // namespace
}  // namespace tarnvale
