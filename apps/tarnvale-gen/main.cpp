// Writes a synthetic portal archive and cell archive for demos and
// benchmarks, deterministically from a seed.
#include <cstdint>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "archive_builder.hpp"
#include "byte_writer.hpp"
#include "geometry_records.hpp"

namespace {

using tarnvale::testing::ArchiveBuilder;
using tarnvale::testing::ByteWriter;

// A solid-colour Surface record: flag word, packed colour 0xAARRGGBB, three lighting floats.
std::vector<std::uint8_t> solid_surface(std::uint32_t surface_type, std::uint32_t color) {
  ByteWriter w;
  w.u32(surface_type).u32(color).f32(0.0f).f32(1.0f).f32(1.0f);
  return w.take();
}

// Landblock 0xA9B4 (the tool's default) with geometry that uses the demo
// surfaces: a graphics object and a two-part setup model placed on the
// landblock, a building, and two interior cells with surface lists and
// static objects. The portal side goes into portal, the rest into cell.
void add_demo_landblock(ArchiveBuilder& portal, ArchiveBuilder& cell, const std::vector<std::uint32_t>& surfaces) {
  using namespace tarnvale::testing;
  portal.add(0x01000001, simple_gfx_obj(0x01000001, surfaces));
  portal.add(0x01000002, simple_gfx_obj(0x01000002, {surfaces.front(), surfaces.front()}));
  SetupModelFields setup;
  setup.id = 0x02000001;
  setup.parts = {0x01000001, 0x01000002};
  portal.add(setup.id, setup_model_bytes(setup));

  constexpr std::uint32_t base = 0xA9B40000;
  LandblockInfoFields info;
  info.id = base | 0xFFFE;
  info.num_cells = 2;
  info.objects = {0x01000001, 0x02000001};
  info.buildings = {{0x02000001, 1, {{0, 0x0100, 0, {0x0100, 0x0101}}}}};
  cell.add(info.id, landblock_info_bytes(info));
  for (std::uint32_t low : {0x0100u, 0x0101u}) {
    EnvCellFields room;
    room.id = base | low;
    room.flags = 0x2;
    for (std::uint32_t s : surfaces) room.surfaces.push_back(static_cast<std::uint16_t>(s));
    room.static_objects = {0x01000002};
    cell.add(room.id, env_cell_bytes(room));
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Writes a synthetic portal archive (client_portal.dat) and cell archive (client_cell_1.dat).",
               "tarnvale-gen");
  std::filesystem::path out_dir;
  std::uint64_t seed = 1;
  app.add_option("--out", out_dir, "Directory to write the two archives into")->required();
  app.add_option("--seed", seed, "Seed for the generated content")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  std::filesystem::create_directories(out_dir);
  ArchiveBuilder portal({1024, 61, false, seed});
  portal.add(0x08000001, solid_surface(0x1, 0xFF808080));
  ArchiveBuilder cell({256, 61, false, seed});
  add_demo_landblock(portal, cell, {0x08000001});
  portal.build().write(out_dir / "client_portal.dat");

  cell.build().write(out_dir / "client_cell_1.dat");

  fmt::print("Wrote {} and {}\n", (out_dir / "client_portal.dat").string(), (out_dir / "client_cell_1.dat").string());
  fmt::print("Surfaces worth trying: 0x08000001 (solid grey)\n");
  fmt::print("Landblock 0xA9B4 uses them (try --sample-uses)\n");
  return 0;
}
