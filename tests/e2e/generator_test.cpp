// The archive generator: what it writes opens, every record it writes
// unpacks, and each surface lands in the category of the material it was
// drawn as.
#include <cctype>
#include <fstream>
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
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using testing::run_process;

struct Generated {
  testing::TempDir dir;
  std::string manifest;

  Generated() {
    const auto r = run_process(TARNVALE_GEN_PATH, {"--out", dir.path().string(), "--seed", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(dir / "manifest.txt");
    std::stringstream text;
    text << in.rdbuf();
    manifest = text.str();
  }
  std::string portal() const { return (dir / "client_portal.dat").string(); }
  std::string cell() const { return (dir / "client_cell_1.dat").string(); }
};

const Generated& generated() {
  static const Generated g;
  return g;
}

// Unpacks a portal record by the type its identifier's top byte names.
std::optional<std::string> unpack_portal_record(std::uint32_t id, const std::vector<std::uint8_t>& bytes) {
  ByteCursor cursor(bytes);
  auto failure = [](const auto& result) -> std::optional<std::string> {
    if (result) return std::nullopt;
    return result.error().text();
  };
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

TEST(Generator, EveryPortalRecordUnpacks) {
  auto portal = DatDatabase::open(generated().portal());
  ASSERT_TRUE(portal) << portal.error().message();
  std::set<std::uint32_t> types;
  for (const auto& entry : portal->entries()) {
    const std::uint32_t id = entry.id;
    auto bytes = portal->get_file(id);
    ASSERT_TRUE(bytes) << fmt::format("0x{:08X}: {}", id, bytes.error().message());
    EXPECT_EQ(unpack_portal_record(id, *bytes), std::nullopt) << fmt::format("0x{:08X}", id);
    types.insert(id >> 24);
  }
  EXPECT_EQ(types, (std::set<std::uint32_t>{0x01, 0x02, 0x04, 0x05, 0x06, 0x08}));
  EXPECT_GE(portal->header().block_size, 1024u);
}

TEST(Generator, EveryCellRecordUnpacks) {
  auto cell = DatDatabase::open(generated().cell());
  ASSERT_TRUE(cell) << cell.error().message();
  int infos = 0, cells = 0;
  for (const auto& entry : cell->entries()) {
    const std::uint32_t id = entry.id;
    auto bytes = cell->get_file(id);
    ASSERT_TRUE(bytes) << fmt::format("0x{:08X}: {}", id, bytes.error().message());
    const std::uint32_t low = id & 0xFFFF;
    if (low == 0xFFFF) continue;  // terrain, not read by the tool
    if (low == 0xFFFE) {
      auto info = LandblockInfo::unpack(*bytes);
      EXPECT_TRUE(info) << fmt::format("0x{:08X}: {}", id, info.error().message());
      ++infos;
    } else {
      ByteCursor cursor(*bytes);
      auto env = EnvCell::unpack(cursor);
      EXPECT_TRUE(env) << fmt::format("0x{:08X}: {}", id, env.error().text());
      ++cells;
    }
  }
  EXPECT_GT(infos, 1);
  EXPECT_GT(cells, infos);
}

std::string capitalized(std::string word) {
  word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  return word;
}

TEST(Generator, SurfacesAreClassifiedAsTheirMaterials) {
  std::istringstream lines(generated().manifest);
  std::string kind, id, material, format, size;
  std::set<std::string> categories, formats;
  while (lines >> kind >> id) {
    if (kind != "surface") continue;
    lines >> material >> format >> size;
    const auto r = run_process(SURFACE_DUMP_PATH, {"--did", id, "--portal-dat", generated().portal(), "--no-preview"});
    ASSERT_EQ(r.status, 0) << id << r.err;
    EXPECT_NE(r.out.find("Category (heuristic): " + capitalized(material) + "\n"), std::string::npos)
        << id << " " << material << " " << format << "\n" << r.out;
    EXPECT_NE(r.out.find("Dimensions:        " + size + "\n"), std::string::npos) << id;
    categories.insert(material);
    formats.insert(format);
  }
  // Every category the classifier produces, and every pixel format the tool decodes.
  EXPECT_EQ(categories.size(), 10u);
  EXPECT_EQ(formats, (std::set<std::string>{"A8", "A8R8G8B8", "CustomLscapeAlpha", "CustomLscapeR8G8B8", "DXT1",
                                            "DXT3", "DXT5", "Index16", "P8", "R8G8B8", "solid"}));
}

TEST(Generator, ScannedLandblockUsesTheShowcaseSurface) {
  const std::string& m = generated().manifest;
  const auto at = m.find("showcase ");
  ASSERT_NE(at, std::string::npos);
  const std::string showcase = m.substr(at + 9, 10);
  const auto r = run_process(SURFACE_DUMP_PATH, {"--did", showcase, "--portal-dat", generated().portal(), "--cell-dat",
                                                 generated().cell(), "--sample-uses", "--no-preview"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string prefix = "Polygons in LB 0xA9B4 referencing " + showcase + ": ";
  const auto line = r.out.find(prefix);
  ASSERT_NE(line, std::string::npos) << r.out;
  EXPECT_GT(std::stoul(r.out.substr(line + prefix.size())), 0u);
}

TEST(Generator, SameSeedSameArchives) {
  testing::TempDir again;
  ASSERT_EQ(run_process(TARNVALE_GEN_PATH, {"--out", again.path().string(), "--seed", "3"}).status, 0);
  for (const char* name : {"client_portal.dat", "client_cell_1.dat", "manifest.txt"}) {
    std::ifstream a(generated().dir / name, std::ios::binary), b(again / name, std::ios::binary);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    EXPECT_TRUE(sa.str() == sb.str()) << name;
  }
}

}  // namespace
}  // namespace tarnvale
