// tarnvale uses' world.png and show --map on the demo pair, read back and
// checked square by square against by_landblock.csv and the cell archive's
// directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "csv_reader.hpp"
#include "file_text.hpp"
#include "tarnvale/workbench/output/png_decode.hpp"
#include "run_process.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "temp_dir.hpp"
#include "world/viridis.hpp"
#include "world/world_map.hpp"

namespace tarnvale {
namespace {

using testing::read_csv;
using testing::read_file;
using testing::run_process;
using Colour = std::array<std::uint8_t, 4>;
using Counts = std::map<std::uint16_t, std::uint64_t>;

// Base 16 with an optional 0x prefix, so "0x1234" and "1234" both give 0x1234; non-hex text
// throws.
std::uint32_t hex(const std::string& text) { return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)); }

// CIE L*, the lightness the eye sees.
double lightness(const Colour& c) {
  // Undoes the sRGB transfer curve so the channels can be summed in linear light: 0 gives 0 and
  // 255 gives 1.
  auto linear = [](std::uint8_t v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  // Relative luminance Y, with the sRGB primaries' weights, so green counts most toward
  // brightness.
  const double y = 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
  // Cube-root branch above (6/29)^3 and a straight segment below it: white (Y = 1) gives 100 and
  // black gives 0.
  return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

// The generated demo pair and one run of uses on it, shared by the tests.
struct Demo {
  // The path members below are built from dir, so dir must stay declared first.
  testing::TempDir dir;
  std::string portal = (dir / "client_portal.dat").string();
  std::string cell = (dir / "client_cell_1.dat").string();
  testing::ProcessResult uses;
  std::vector<std::vector<std::string>> by_landblock;  // header dropped
  std::set<std::uint16_t> held;                        // every landblock the cell archive has a record for

  // Generates the demo pair with no seed and runs uses once with two workers. Failures only EXPECT
  // here, so each test checks uses.status itself before trusting the rows.
  Demo() {
    EXPECT_EQ(run_process(TARNVALE_GEN_PATH, {"--out", dir.path().string()}).status, 0);
    uses = run_process(TARNVALE_PATH, {"uses", "--portal-dat", portal, "--cell-dat", cell, "--out", (dir / "uses").string(),
                                       "--jobs", "2"});
    by_landblock = read_csv(read_file(dir / "uses" / "by_landblock.csv"));
    // Drops the header only when something was read, so a failed run leaves an empty table.
    if (!by_landblock.empty()) by_landblock.erase(by_landblock.begin());
    const auto archive = DatDatabase::open(cell);
    EXPECT_TRUE(archive.has_value());
    if (archive) {
      // The landblock is the id's high 16 bits (0x1234FFFE gives 0x1234); a landblock's many
      // records collapse into one set entry.
      for (const auto& entry : archive->entries()) held.insert(static_cast<std::uint16_t>(entry.id >> 16));
    }
  }

  // References per landblock, of every surface or of one.
  Counts counts(std::optional<std::uint32_t> surface = std::nullopt) const {
    // Sums the refs column per landblock. With rows (0x1234,S1,7) and (0x1234,S2,6), counts()
    // gives 13 for 0x1234 and counts(S1) gives 7.
    Counts counts;
    for (const auto& row : by_landblock) {
      if (!surface || hex(row[1]) == *surface) counts[static_cast<std::uint16_t>(hex(row[0]))] += std::stoull(row[2]);
    }
    return counts;
  }
};

class WorldMapFiles : public ::testing::Test {
 protected:
  // The demo is built once for the whole suite, so generation and the uses run happen only once,
  // and it is freed with its temporary directory afterwards.
  static void SetUpTestSuite() { demo = std::make_unique<Demo>(); }
  static void TearDownTestSuite() { demo.reset(); }
  static std::unique_ptr<Demo> demo;
};
std::unique_ptr<Demo> WorldMapFiles::demo;

const std::uint8_t* pixel_at(const workbench::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  // Row-major RGBA at 4 bytes a pixel: in a 1024-wide image, (1,1) starts at byte 4100.
  return image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
}

// Each landblock's square, read from the map; every square must be one colour.
std::map<std::uint16_t, Colour> squares(const workbench::RgbaImage& map) {
  std::map<std::uint16_t, Colour> colours;
  // The map is 256 by 256 landblocks, each a 4-by-4 square, giving 1024 pixels a side. x is the
  // landblock's high byte and y its low byte, so 0x1234 has left 72 and top (255-52)*4 = 812.
  for (std::uint32_t x = 0; x < 256; ++x) {
    for (std::uint32_t y = 0; y < 256; ++y) {
      const std::uint32_t left = x * 4, top = (255 - y) * 4;  // row 0 is the southernmost, at the bottom
      const std::uint8_t* first = pixel_at(map, left, top);
      const Colour colour = {first[0], first[1], first[2], first[3]};
      // p%4 steps across the square and p/4 steps down it, covering all 16 pixels.
      for (std::uint32_t p = 0; p < 16; ++p) {
        const std::uint8_t* px = pixel_at(map, left + p % 4, top + p / 4);
        EXPECT_TRUE(std::equal(px, px + 4, colour.begin())) << fmt::format("landblock 0x{:02X}{:02X}", x, y);
      }
      // Rebuilds the landblock id from its two bytes: x 0x12 and y 0x34 give 0x1234.
      colours[static_cast<std::uint16_t>(x << 8 | y)] = colour;
    }
  }
  return colours;
}

workbench::RgbaImage read_map(const std::filesystem::path& path) {
  auto map = workbench::read_png(path);
  EXPECT_TRUE(map.has_value()) << path << ": " << (map ? "" : map.error());
  // An unreadable file gives an empty image, which the callers' checks on pixels then stop on.
  if (!map) return {};
  EXPECT_EQ(map->width, 1024u);
  EXPECT_EQ(map->height, 1024u);
  return *map;
}

// The colour for a landblock the cell archive holds but where nothing is referenced.
bool is_empty_grey(const Colour& c) { return c == workbench::kEmptyLandblockColour; }

TEST_F(WorldMapFiles, WorldPngPaintsEveryHeldLandblockByItsTotalOnTheColourMap) {
  ASSERT_EQ(demo->uses.status, 0) << demo->uses.err;
  const auto map_path = demo->dir / "uses" / "world.png";
  EXPECT_TRUE(demo->uses.out.ends_with(map_path.string() + "\n")) << demo->uses.out;
  const workbench::RgbaImage map = read_map(map_path);
  ASSERT_FALSE(map.pixels.empty());

  const Counts totals = demo->counts();
  ASSERT_FALSE(totals.empty());
  // max_element keeps the first maximum, and the map is ordered by landblock, so a tie goes to the
  // lowest one.
  const auto top = std::ranges::max_element(totals, {}, [](const auto& t) { return t.second; });  // lowest on a tie
  // The index is round(255*log1p(total)/log1p(max)). With a maximum of 27, a total of 1 gives
  // 255*ln2/ln28, about 53.04, so 53; the maximum itself gives 255.
  const double scale = std::log1p(static_cast<double>(top->second));
  std::size_t unused = 0, absent = 0;
  std::vector<std::pair<std::uint64_t, Colour>> lit;
  for (const auto& [landblock, colour] : squares(map)) {
    const auto total = totals.find(landblock);
    const std::string where = fmt::format("landblock 0x{:04X}", landblock);
    // Three kinds of square: not held is fully transparent, held but unreferenced is the empty
    // grey, and referenced takes the viridis entry for its total.
    if (!demo->held.contains(landblock)) {
      EXPECT_EQ(colour[3], 0) << where;
      ++absent;
    } else if (total == totals.end()) {
      EXPECT_TRUE(is_empty_grey(colour)) << where;
      ++unused;
    } else {
      const auto index = static_cast<std::size_t>(std::lround(255.0 * std::log1p(static_cast<double>(total->second)) / scale));
      const workbench::Rgb8& expected = workbench::kViridis[index];
      EXPECT_EQ(colour, (Colour{expected[0], expected[1], expected[2], 255})) << where << " refs " << total->second;
      lit.emplace_back(total->second, colour);
    }
  }
  // The demo world has all three kinds of square.
  EXPECT_EQ(lit.size(), totals.size());
  EXPECT_GT(unused, 0u);
  EXPECT_GT(absent, 0u);

  // More references never look darker: not than fewer, not than none. The
  // 8-bit colour map gives back at most a few hundredths of L* to rounding.
  std::ranges::sort(lit, {}, [](const auto& l) { return l.first; });
  // Starting from the grey's lightness makes even the least used square no darker than an empty
  // one.
  double previous = lightness(workbench::kEmptyLandblockColour);
  for (const auto& [refs, colour] : lit) {
    EXPECT_GT(lightness(colour), previous - 0.05) << refs;
    // Each colour is compared with the brightest seen so far, not just the one before it, so slow
    // drift cannot add up past the 0.05 allowance.
    previous = std::max(previous, lightness(colour));
  }

  EXPECT_NE(demo->uses.err.find(fmt::format("World map:   largest total {} references in landblock 0x{:04X}\n", top->second,
                                            top->first)),
            std::string::npos)
      << demo->uses.err;
}

TEST_F(WorldMapFiles, ShowMapLightsExactlyTheSurfacesLandblocks) {
  ASSERT_EQ(demo->uses.status, 0) << demo->uses.err;
  const auto by_surface = read_csv(read_file(demo->dir / "uses" / "by_surface.csv"));
  // The header plus at least three surfaces, so the most used (first, as the rows run by refs
  // descending) and the least used (last) are different rows.
  ASSERT_GT(by_surface.size(), 3u);
  // The most used surface and the least used one: everywhere and here and there.
  for (const auto& row : {by_surface[1], by_surface.back()}) {
    const std::uint32_t surface = hex(row[0]);
    const auto map_path = demo->dir / (row[0] + ".png");
    const auto r = run_process(TARNVALE_PATH, {"show", "--did", row[0], "--portal-dat", demo->portal, "--cell-dat",
                                               demo->cell, "--map", map_path.string(), "--jobs", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // show prints JSON on standard output; refs and landblocks must match that surface's row in
    // by_surface.csv.
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["refs"], std::stoull(row[1])) << row[0];
    EXPECT_EQ(json["landblocks"], std::stoull(row[2])) << row[0];

    const Counts counts = demo->counts(surface);
    std::set<std::uint16_t> expected, lit;
    for (const auto& [landblock, refs] : counts) expected.insert(landblock);
    for (const auto& [landblock, colour] : squares(read_map(map_path))) {
      // Even a map of one surface keeps every held landblock opaque and every other one
      // transparent.
      EXPECT_EQ(colour[3], demo->held.contains(landblock) ? 255 : 0) << fmt::format("landblock 0x{:04X}", landblock);
      if (colour[3] == 255 && !is_empty_grey(colour)) lit.insert(landblock);
    }
    EXPECT_EQ(lit, expected) << row[0];
    EXPECT_EQ(lit.size(), std::stoull(row[2]));
    // The closing line quotes the row's top_refs and top_landblock text as the CSV has them.
    EXPECT_TRUE(r.err.ends_with(fmt::format("Wrote map: {}, largest total {} references in landblock {}\n", map_path.string(),
                                            row[4], row[3])))
        << r.err;
  }
}

TEST_F(WorldMapFiles, ShowWithoutCellArchiveHasNoUseKeysAndMapNeedsIt) {
  // The first row's surface column, so the identifier is one the cell archive is known to
  // reference.
  const std::string did = demo->by_landblock.at(0).at(1);
  const auto plain = run_process(TARNVALE_PATH, {"show", "--did", did, "--portal-dat", demo->portal});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_FALSE(nlohmann::json::parse(plain.out).contains("refs"));
  const auto map_path = demo->dir / "no-cell.png";
  const auto r = run_process(TARNVALE_PATH, {"show", "--did", did, "--portal-dat", demo->portal, "--map", map_path.string()});
  // --map without --cell-dat is a usage error, which fails before any map file is written.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--cell-dat"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(map_path));
}

}  // namespace
}  // namespace tarnvale
