// Writes seed corpora for the fuzz targets from the test builders:
// fuzz_seeds <dir> creates <dir>/<target>/seed-N files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_builder.hpp"
#include "geometry_records.hpp"
#include "lrs_compressor.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void write_seed(const std::filesystem::path& dir, const std::string& target, int n, const Bytes& bytes) {
  std::filesystem::create_directories(dir / target);
  std::ofstream out(dir / target / ("seed-" + std::to_string(n)), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Records of every geometry kind, each with its optional sections present.
void write_geometry_seeds(const std::filesystem::path& dir) {
  using namespace tarnvale::testing;
  const BspFields leaf{"LEAF", 1, 1, {0}, {}, {}};
  const BspFields tree{"BPIN", 0, 0, {0}, {}, {{"PORT", 0, 0, {0}, {{1, 0}}, {leaf, leaf}}, {"BpIN", 0, 0, {}, {}, {leaf}}}};

  GfxObjFields gfx;
  gfx.flags = 0xB;
  gfx.surfaces = {0x08000001, 0x08000002};
  gfx.vertices = {{0, 1}, {1, 2}, {2, 0}};
  gfx.physics_polygons = {{0, 0x0C, 1, 0, -1, {0, 1, 2}}};
  gfx.physics_bsp = tree;
  gfx.drawing_polygons = {{0, 0, 2, 0, 1, {0, 1, 2}}, {1, 0x04, 2, 1, 1, {2, 1, 0}}};
  gfx.drawing_bsp = tree;
  gfx.extra_id = 7;
  write_seed(dir, "gfx_obj_fuzz", 0, gfx_obj_bytes(gfx));
  write_seed(dir, "gfx_obj_fuzz", 1, simple_gfx_obj(0x01000001, {0x08000001}));

  for (int kind = 0; kind < 2; ++kind) {
    ByteWriter w;
    w.u8(static_cast<std::uint8_t>(kind));
    put_bsp(w, tree, kind ? tarnvale::BspTreeKind::Physics : tarnvale::BspTreeKind::Drawing);
    write_seed(dir, "bsp_fuzz", kind, w.take());
  }

  SetupModelFields setup;
  setup.flags = 0x3;
  setup.parts = {0x01000001, 0x01000002};
  setup.holding_locations = {{1, 0}};
  setup.connection_points = {{2, 1}};
  setup.placements = {{0, {{5, 1, {1, 0x12, 0x80, 0x34, 0x12}}, {13, 0, Bytes(40, 1)}, {0, 0, {}}}}};
  setup.cyl_spheres = 1;
  setup.spheres = 1;
  setup.light_keys = {1};
  setup.default_ids = {1, 0, 2, 0, 3};
  write_seed(dir, "setup_model_fuzz", 0, setup_model_bytes(setup));

  EnvCellFields cell;
  cell.flags = 0xA;
  cell.surfaces = {1, 2};
  cell.portals = {{1, 2, 3, 4}};
  cell.visible_cells = {5, 6};
  cell.static_objects = {0x01000001};
  cell.restriction_obj = 9;
  write_seed(dir, "env_cell_fuzz", 0, env_cell_bytes(cell));

  LandblockInfoFields info;
  info.objects = {0x01000001, 0x02000001};
  info.pack_mask = 1;
  info.buildings = {{0x02000001, 2, {{1, 0x0100, 2, {1, 2, 3}}, {0, 0x0101, 0, {4, 5}}}}};
  info.restrictions = {{1, 2}};
  write_seed(dir, "landblock_info_fuzz", 0, landblock_info_bytes(info));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path dir = argv[1];
  using tarnvale::testing::ArchiveBuilder;

  int n = 0;
  for (std::uint32_t block_size : {64u, 256u}) {
    ArchiveBuilder builder({block_size, 3, true, block_size});
    for (std::uint32_t id = 1; id <= 12; ++id) builder.add(id, Bytes(id * 9, static_cast<std::uint8_t>(id)), id % 3 == 0);
    write_seed(dir, "archive_fuzz", n++, builder.build().bytes);
  }
  write_seed(dir, "archive_fuzz", n++, ArchiveBuilder().build().bytes);

  Bytes text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<std::uint8_t>("tarnvale archive "[i % 17]));
  write_seed(dir, "lrs_fuzz", 0, tarnvale::testing::compress_lrs(text));
  write_seed(dir, "lrs_fuzz", 1, Bytes{6, 0, 0, 0, 0x40, 0x41, 0x01, 0x03});
  write_geometry_seeds(dir);
  return 0;
}
