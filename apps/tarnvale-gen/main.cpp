// Writes a synthetic portal archive and cell archive for demos and
// benchmarks, deterministically from a seed.
#include <cstdint>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "archive_builder.hpp"
#include "byte_writer.hpp"
#include "texture_records.hpp"

namespace {

using tarnvale::testing::ArchiveBuilder;
using tarnvale::testing::ByteWriter;

// A solid-colour Surface record: flag word, packed colour 0xAARRGGBB, three lighting floats.
std::vector<std::uint8_t> solid_surface(std::uint32_t surface_type, std::uint32_t color) {
  ByteWriter w;
  w.u32(surface_type).u32(color).f32(0.0f).f32(1.0f).f32(1.0f);
  return w.take();
}

namespace fc = tarnvale::testing::format_code;

struct DemoTexture {
  const char* name;
  std::uint32_t format;
};

constexpr DemoTexture kDemoTextures[] = {
    {"R8G8B8", fc::kR8G8B8}, {"A8R8G8B8", fc::kA8R8G8B8}, {"A8", fc::kA8}, {"P8", fc::kP8},
    {"Index16", fc::kIndex16}, {"Dxt1", fc::kDxt1}, {"Dxt3", fc::kDxt3}, {"Dxt5", fc::kDxt5},
};
constexpr std::uint32_t kDemoPalette = 0x04000001;

// One textured surface per demo format: Surface 0x08000101 + i names
// SurfaceTexture 0x05000101 + i, whose only texture is 0x06000101 + i (64 x 64).
std::string add_textured_surfaces(ArchiveBuilder& portal) {
  std::string listing;
  portal.add(kDemoPalette, tarnvale::testing::sample_palette(kDemoPalette).bytes());
  for (std::uint32_t i = 0; i < std::size(kDemoTextures); ++i) {
    const auto& demo = kDemoTextures[i];
    const bool palettized = demo.format == fc::kP8 || demo.format == fc::kIndex16;
    portal.add(0x08000101 + i, tarnvale::testing::textured_surface(0x4, 0x05000101 + i));
    portal.add(0x05000101 + i, tarnvale::testing::SurfaceTextureRecord{.id = 0x05000101 + i, .textures = {0x06000101 + i}}.bytes());
    const tarnvale::testing::TextureRecord texture{
        .id = 0x06000101 + i, .width = 64, .height = 64, .format = demo.format,
        .source = tarnvale::testing::sample_source(demo.format, 64, 64),
        .default_palette_id = palettized ? std::optional(kDemoPalette) : std::nullopt};
    portal.add(texture.id, texture.bytes(), i % 2 == 1);  // every other texture stored compressed
    listing += fmt::format(", 0x{:08X} ({})", 0x08000101 + i, demo.name);
  }
  return listing;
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
  const std::string textured = add_textured_surfaces(portal);
  portal.build().write(out_dir / "client_portal.dat");

  ArchiveBuilder cell({256, 61, false, seed});
  cell.build().write(out_dir / "client_cell_1.dat");

  fmt::print("Wrote {} and {}\n", (out_dir / "client_portal.dat").string(), (out_dir / "client_cell_1.dat").string());
  fmt::print("Surfaces worth trying: 0x08000001 (solid grey){}\n", textured);
  return 0;
}
