// The archive generator: what it writes opens, every record it writes
// unpacks and decodes except the ones its manifest lists as damaged, and
// those fail the way the manifest says; surfaces land in the category of the
// material they were drawn as or get the suggestion they were made for; a
// count over the whole world skips exactly the broken geometry.
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "run_process.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/file_type/env_cell.hpp"
#include "tarnvale/dat/file_type/gfx_obj.hpp"
#include "tarnvale/dat/file_type/palette.hpp"
#include "tarnvale/dat/file_type/setup_model.hpp"
#include "tarnvale/dat/file_type/surface.hpp"
#include "tarnvale/dat/file_type/surface_texture.hpp"
#include "tarnvale/dat/file_type/texture.hpp"
#include "tarnvale/dat/landblock.hpp"
#include "tarnvale/dat/polygon_refs.hpp"
#include "tarnvale/dat/surface_decode.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using testing::run_process;

// The manifest's lines, by kind.
struct Manifest {
  // One "surface" manifest line, kept as the raw text tokens: the id as written, the material the
  // surface was drawn as, its pixel format and its size, each compared as text against the dump
  // tool's output.
  struct Surface {
    std::string id, material, format, size;
  };
  std::vector<Surface> surfaces;
  std::string showcase;
  std::string landblock;
  // Filled from "suggestion" lines; a repeated id keeps only the last line's category.
  std::map<std::uint32_t, std::string> suggestions;  // id -> suggested category
  std::map<std::uint32_t, std::string> damaged;      // surface id -> reason
  std::map<std::uint32_t, std::string> skipped;      // record id -> reason
  // Landblocks that have interior cells but no info record; the world-count test derives the same
  // set from the cell archive and expects it to match.
  std::set<std::uint16_t> cells_only;
  // Named totals from "count" lines; the tests read "surfaces" and "landblocks" with at(), so a
  // missing name throws and fails the test.
  std::map<std::string, std::size_t> counts;

  // Records listed as cut short: they do not unpack at all.
  bool truncated(std::uint32_t id) const {
    // Both maps are searched because a truncated record can be a damaged surface or a skipped
    // piece of geometry; only reasons starting with "truncated" count, so e.g. "missing-texture"
    // still unpacks and fails later when decoding.
    for (const auto* listed : {&damaged, &skipped}) {
      const auto it = listed->find(id);
      if (it != listed->end() && it->second.starts_with("truncated")) return true;
    }
    return false;
  }
};

// Base 16 lets stoul take an optional 0x prefix, so "0x08000001" and "8000001" give the same id;
// text that is not a number throws.
std::uint32_t hex(const std::string& text) { return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)); }

// Each line is split on whitespace; a line whose first token matches no kind, including a blank
// line with an empty kind, is reported as a non-fatal failure and parsing goes on.
Manifest parse_manifest(const std::string& text) {
  Manifest m;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind, first, second;
    fields >> kind >> first >> second;
    if (kind == "surface") {
      // The format and size tokens are read only for surface lines; if the line stops early they
      // stay empty and the later text matches will fail.
      Manifest::Surface s{first, second, "", ""};
      fields >> s.format >> s.size;
      m.surfaces.push_back(s);
    } else if (kind == "showcase") {
      m.showcase = first;
    } else if (kind == "landblock") {
      m.landblock = first;
    } else if (kind == "suggestion") {
      m.suggestions[hex(first)] = second;
    } else if (kind == "damaged") {
      m.damaged[hex(first)] = second;
    } else if (kind == "skipped") {
      m.skipped[hex(first)] = second;
    } else if (kind == "cells-only") {
      // Landblock ids are 16 bits, so the parsed value is narrowed.
      m.cells_only.insert(static_cast<std::uint16_t>(hex(first)));
    } else if (kind == "count") {
      // Counts are decimal, unlike the hex ids above.
      m.counts[first] = std::stoul(second);
    } else {
      ADD_FAILURE() << "unknown manifest line: " << line;
    }
  }
  return m;
}

// Runs the generator into a fresh temporary directory with a fixed seed and reads back the
// manifest it wrote next to the archives.
struct Generated {
  testing::TempDir dir;
  Manifest manifest;

  Generated() {
    // EXPECT rather than ASSERT because a constructor cannot return early; if the generator fails,
    // the manifest read below comes out empty and the tests fail on its contents instead.
    const auto r = run_process(TARNVALE_GEN_PATH, {"--out", dir.path().string(), "--seed", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(dir / "manifest.txt");
    std::stringstream text;
    text << in.rdbuf();
    manifest = parse_manifest(text.str());
  }
  std::string portal() const { return (dir / "client_portal.dat").string(); }
  std::string cell() const { return (dir / "client_cell_1.dat").string(); }
};

// A function-local static, so the generator runs once per test process, on first use, and every
// test reads the same archives and manifest.
const Generated& generated() {
  static const Generated g;
  return g;
}

// Throws instead of returning an error so a test can hold a plain DatDatabase; gtest reports the
// uncaught exception as a failure of that test.
DatDatabase open_archive(const std::string& path) {
  auto archive = DatDatabase::open(path);
  if (!archive) throw std::runtime_error(path + ": " + archive.error().message());
  return std::move(*archive);
}

// Unpacks a portal record by the type its identifier's top byte names.
std::optional<std::string> unpack_portal_record(std::uint32_t id, const std::vector<std::uint8_t>& bytes) {
  ByteCursor cursor(bytes);
  // Turns any unpack result into nullopt on success or the error's text, so records of every type
  // compare the same way.
  auto failure = [](const auto& result) -> std::optional<std::string> {
    if (result) return std::nullopt;
    return result.error().text();
  };
  // The top byte picks the type, e.g. 0x08000001 >> 24 = 0x08 gives Surface; graphics objects and
  // setup models unpack from a cursor, the other types from the whole byte vector.
  switch (id >> 24) {
    case 0x01: return failure(GfxObj::unpack(cursor));
    case 0x02: return failure(SetupModel::unpack(cursor));
    case 0x04: return failure(Palette::unpack(bytes));
    case 0x05: return failure(SurfaceTexture::unpack(bytes));
    case 0x06: return failure(Texture::unpack(bytes));
    case 0x08: return failure(Surface::unpack(bytes));
    default: return "unexpected record type";
  }
}

TEST(Generator, EveryPortalRecordUnpacksButTheTruncatedOnes) {
  const Manifest& m = generated().manifest;
  const DatDatabase portal = open_archive(generated().portal());
  std::set<std::uint32_t> types, failed;
  for (const auto& entry : portal.entries()) {
    const std::uint32_t id = entry.id;
    auto bytes = portal.get_file(id);
    // Fetching has to succeed even for truncated records: their damage is meant to show only when
    // unpacking.
    ASSERT_TRUE(bytes) << fmt::format("0x{:08X}: {}", id, bytes.error().message());
    const auto failure = unpack_portal_record(id, *bytes);
    if (failure) failed.insert(id);
    // Unpacking has to fail exactly for the records the manifest calls truncated, no more and no
    // fewer.
    EXPECT_EQ(failure.has_value(), m.truncated(id)) << fmt::format("0x{:08X}: {}", id, failure.value_or("unpacks"));
    types.insert(id >> 24);
  }
  // Every portal record type the generator writes has to appear at least once.
  EXPECT_EQ(types, (std::set<std::uint32_t>{0x01, 0x02, 0x04, 0x05, 0x06, 0x08}));
  EXPECT_EQ(failed.size(), 2u);  // a Surface and a graphics object
  EXPECT_GE(portal.header().block_size, 1024u);
}

TEST(Generator, EveryCellRecordUnpacksButTheTruncatedOnes) {
  const Manifest& m = generated().manifest;
  const DatDatabase cell = open_archive(generated().cell());
  int infos = 0, cells = 0, failed = 0;
  for (const auto& entry : cell.entries()) {
    const std::uint32_t id = entry.id;
    auto bytes = cell.get_file(id);
    ASSERT_TRUE(bytes) << fmt::format("0x{:08X}: {}", id, bytes.error().message());
    // The low 16 bits pick the record within a landblock; the high 16 bits name the landblock.
    const std::uint32_t low = id & 0xFFFF;
    if (low == 0xFFFF) continue;  // terrain, not read by the tools
    bool unpacks = false;
    // Everything other than the terrain and the landblock info record is unpacked as an interior
    // cell.
    if (low == kLandblockInfoLow) {
      unpacks = LandblockInfo::unpack(*bytes).has_value();
      ++infos;
    } else {
      ByteCursor cursor(*bytes);
      unpacks = EnvCell::unpack(cursor).has_value();
      ++cells;
    }
    failed += unpacks ? 0 : 1;
    EXPECT_EQ(!unpacks, m.truncated(id)) << fmt::format("0x{:08X}", id);
  }
  // The world needs more than twenty info records and more interior cells than info records.
  EXPECT_GT(infos, 20);
  EXPECT_GT(cells, infos);
  EXPECT_EQ(failed, 2);  // an interior cell and a landblock info record
}

// What decoding each kind of damaged surface reports.
const std::map<std::string, std::string> kDamageMessages = {
    {"missing-texture", "get_file Texture 0x06"},
    {"missing-palette", "Texture::to_rgba8: palette fetch failed: 0x04"},
    {"short-source", "Texture::to_rgba8: source_data too short for declared width/height"},
    {"unsupported-format", "Texture::to_rgba8: unsupported pixel format: R5G6B5"},
    {"unknown-format", "Texture::to_rgba8: unsupported pixel format: Other(22)"},
    {"oversized-dxt", "Texture::to_rgba8: width * height overflowed usize"},
    {"truncated-surface", "Surface::unpack"},
};

TEST(Generator, EverySurfaceDecodesButTheDamagedOnesWhichFailAsListed) {
  const Manifest& m = generated().manifest;
  const DatDatabase portal = open_archive(generated().portal());
  std::set<std::string> reasons;
  std::size_t surfaces = 0;
  // Surface ids all have top byte 0x08, so this range visits every Surface record.
  for (const auto& entry : portal.entries().range(0x08000000, 0x08FFFFFF)) {
    ++surfaces;
    const auto decoded = decode_surface(portal, entry.id);
    const auto damage = m.damaged.find(entry.id);
    if (damage == m.damaged.end()) {
      ASSERT_TRUE(decoded) << fmt::format("0x{:08X}: {}", entry.id, decoded.error().one_line());
      // Decoded pixels are four bytes each, e.g. a 16 x 16 surface gives 1024 bytes.
      EXPECT_EQ(decoded->pixels.size(), std::size_t{decoded->width} * decoded->height * 4);
      continue;
    }
    reasons.insert(damage->second);
    ASSERT_FALSE(decoded) << fmt::format("0x{:08X} {}", entry.id, damage->second);
    // Every damage reason in the manifest needs an expected message in the table, so a new reason
    // cannot pass unchecked.
    ASSERT_TRUE(kDamageMessages.contains(damage->second)) << damage->second;
    // A substring match, because one_line() joins the whole error chain and the expected text is
    // only one link of it.
    EXPECT_NE(decoded.error().one_line().find(kDamageMessages.at(damage->second)), std::string::npos)
        << damage->second << ": " << decoded.error().one_line();
  }
  // Together with the check above, every kind of damage in the table has to appear at least once.
  EXPECT_EQ(reasons.size(), kDamageMessages.size());
  EXPECT_EQ(surfaces, m.counts.at("surfaces"));
}

// Turns a manifest word into the tool's spelling, e.g. "stone" becomes "Stone".
std::string capitalized(std::string word) {
  word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  return word;
}

TEST(Generator, SurfacesAreClassifiedAsTheirMaterials) {
  std::set<std::string> categories, formats;
  for (const auto& s : generated().manifest.surfaces) {
    // Each surface is checked through the dump tool itself, one process per surface.
    const auto r =
        run_process(SURFACE_DUMP_PATH, {"--did", s.id, "--portal-dat", generated().portal(), "--no-preview"});
    ASSERT_EQ(r.status, 0) << s.id << r.err;
    // The trailing newline keeps a category from matching only the start of a longer name.
    EXPECT_NE(r.out.find("Category (heuristic): " + capitalized(s.material) + "\n"), std::string::npos)
        << s.id << " " << s.material << " " << s.format << "\n" << r.out;
    // The spaces copy the tool's column alignment and have to match it exactly.
    EXPECT_NE(r.out.find("Dimensions:        " + s.size + "\n"), std::string::npos) << s.id;
    categories.insert(s.material);
    formats.insert(s.format);
  }
  // Every category the classifier produces, and every pixel format the tool decodes.
  EXPECT_EQ(categories.size(), 10u);
  EXPECT_EQ(formats, (std::set<std::string>{"A8", "A8R8G8B8", "CustomLscapeAlpha", "CustomLscapeR8G8B8", "DXT1",
                                            "DXT3", "DXT5", "Index16", "P8", "R8G8B8", "solid"}));
}

TEST(Generator, SuggestionSurfacesGetTheirSuggestion) {
  std::set<std::string> suggested;
  for (const auto& [id, category] : generated().manifest.suggestions) {
    // Ids are keys of a map, so they are formatted back to the 0x%08X form that --did takes.
    const std::string did = fmt::format("0x{:08X}", id);
    const auto r = run_process(SURFACE_DUMP_PATH, {"--did", did, "--portal-dat", generated().portal(), "--no-preview"});
    ASSERT_EQ(r.status, 0) << did << r.err;
    // The header is matched together with the start of the next line, so the category has to be
    // the first word under it.
    const std::string expected = "--- Suggested override ---\n" + capitalized(category) + " (";
    EXPECT_NE(r.out.find(expected), std::string::npos) << did << " " << category << "\n" << r.out;
    suggested.insert(category);
  }
  EXPECT_EQ(suggested, (std::set<std::string>{"stone", "dirt", "cloth", "generic"}));
}

// Every landblock of the cell archive: those with an info record or at
// least one interior cell.
std::set<std::uint16_t> landblocks_of(const DatDatabase& cell) {
  // A landblock counts if its info record or any id in the interior-cell range exists; terrain
  // records alone do not add one.
  std::set<std::uint16_t> landblocks;
  for (const auto& entry : cell.entries()) {
    const std::uint32_t low = entry.id & 0xFFFF;
    if (low == kLandblockInfoLow || (low >= kFirstCellLow && low <= kLastCellLow)) {
      landblocks.insert(static_cast<std::uint16_t>(entry.id >> 16));
    }
  }
  return landblocks;
}

TEST(Generator, CountOverTheWorldSkipsExactlyTheBrokenGeometry) {
  const Manifest& m = generated().manifest;
  const DatDatabase portal = open_archive(generated().portal());
  const DatDatabase cell = open_archive(generated().cell());
  const std::set<std::uint16_t> landblocks = landblocks_of(cell);
  EXPECT_EQ(landblocks.size(), m.counts.at("landblocks"));
  EXPECT_GE(landblocks.size(), 20u);

  std::set<std::uint16_t> cells_only;
  for (std::uint16_t landblock : landblocks) {
    // find returns null for an absent id, e.g. landblock 0xA9B4 looks up 0xA9B4 << 16 |
    // kLandblockInfoLow.
    const bool has_info = cell.entries().find(std::uint32_t{landblock} << 16 | kLandblockInfoLow) != nullptr;
    if (!has_info) cells_only.insert(landblock);
  }
  EXPECT_EQ(cells_only, m.cells_only);
  EXPECT_FALSE(cells_only.empty());

  PolygonRefCounter counter(portal);
  PolygonRefCounts counts;
  // One counter accumulates over the whole world, so skipped() afterwards holds every record it
  // could not use across all landblocks.
  for (std::uint16_t landblock : landblocks) counter.count_landblock(cell, landblock, counts);
  std::set<std::uint32_t> listed;
  std::set<std::string> reasons;
  for (const auto& [id, reason] : m.skipped) {
    listed.insert(id);
    reasons.insert(reason);
  }
  // The skipped set has to equal the ids the manifest lists, with no record missed or skipped by
  // mistake.
  EXPECT_EQ(counter.skipped(), listed);
  EXPECT_EQ(reasons, (std::set<std::string>{"missing-object", "truncated-gfx-obj", "missing-part", "truncated-cell",
                                            "truncated-info"}));
  // The broken geometry must not stop the counting: more than twenty distinct entries still have
  // to come out.
  EXPECT_GT(counts.size(), 20u);
}

TEST(Generator, ObjectsAndSetupsAreSharedAcrossLandblocks) {
  const DatDatabase cell = open_archive(generated().cell());
  std::map<std::uint32_t, std::set<std::uint16_t>> placed_on;  // object -> landblocks
  for (std::uint16_t landblock : landblocks_of(cell)) {
    auto bytes = cell.get_file(std::uint32_t{landblock} << 16 | kLandblockInfoLow);
    // Landblocks without an info record, or with a truncated one, add no placements.
    if (!bytes) continue;
    auto info = LandblockInfo::unpack(*bytes);
    if (!info) continue;
    for (const auto& object : info->objects) placed_on[object.id].insert(landblock);
  }
  std::map<std::uint32_t, std::size_t> widest;  // record type -> most landblocks one object is placed on
  // Keeps, per record type, the largest number of landblocks a single object sits on, e.g. one
  // graphics object placed on 6 landblocks makes widest[0x01] at least 6.
  for (const auto& [id, where] : placed_on) widest[id >> 24] = std::max(widest[id >> 24], where.size());
  // Graphics objects need to be reused on at least five landblocks and setup models on at least
  // three.
  EXPECT_GE(widest[0x01], 5u);
  EXPECT_GE(widest[0x02], 3u);
}

TEST(Generator, ScannedLandblockUsesTheShowcaseSurface) {
  const Manifest& m = generated().manifest;
  ASSERT_FALSE(m.showcase.empty());
  const auto r = run_process(SURFACE_DUMP_PATH, {"--did", m.showcase, "--portal-dat", generated().portal(),
                                                 "--cell-dat", generated().cell(), "--sample-uses", "--no-preview"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The manifest names both the surface and the landblock the tool is expected to sample for it.
  const std::string prefix = "Polygons in LB " + m.landblock + " referencing " + m.showcase + ": ";
  const auto line = r.out.find(prefix);
  ASSERT_NE(line, std::string::npos) << r.out;
  // stoul reads the digits after the prefix and stops at the newline that ends the count.
  EXPECT_GT(std::stoul(r.out.substr(line + prefix.size())), 0u);
}

TEST(Generator, SameSeedSameArchives) {
  testing::TempDir again;
  // The second run writes to its own directory, so the shared archives stay as they are.
  ASSERT_EQ(run_process(TARNVALE_GEN_PATH, {"--out", again.path().string(), "--seed", "3"}).status, 0);
  for (const char* name : {"client_portal.dat", "client_cell_1.dat", "manifest.txt"}) {
    std::ifstream a(generated().dir / name, std::ios::binary), b(again / name, std::ios::binary);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    // Comparing with == prints only the file name on failure rather than the binary contents.
    EXPECT_TRUE(sa.str() == sb.str()) << name;
  }
}

}  // namespace
}  // namespace tarnvale
