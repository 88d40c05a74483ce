// Writes a synthetic portal archive and cell archive for demos and
// benchmarks, deterministically from a seed.
#include <cstdint>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "archive_builder.hpp"
#include "byte_writer.hpp"

namespace {

using tarnvale::testing::ArchiveBuilder;
using tarnvale::testing::ByteWriter;

// A solid-colour Surface record: flag word, packed colour 0xAARRGGBB, three lighting floats.
std::vector<std::uint8_t> solid_surface(std::uint32_t surface_type, std::uint32_t color) {
  ByteWriter w;
  w.u32(surface_type).u32(color).f32(0.0f).f32(1.0f).f32(1.0f);
  return w.take();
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
  portal.build().write(out_dir / "client_portal.dat");

  ArchiveBuilder cell({256, 61, false, seed});
  cell.build().write(out_dir / "client_cell_1.dat");

  fmt::print("Wrote {} and {}\n", (out_dir / "client_portal.dat").string(), (out_dir / "client_cell_1.dat").string());
  fmt::print("Surfaces worth trying: 0x08000001 (solid grey)\n");
  return 0;
}
