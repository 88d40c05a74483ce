// Writes seed corpora for the fuzz targets from the test builders:
// fuzz_seeds <dir> creates <dir>/<target>/seed-N files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_builder.hpp"
#include "lrs_compressor.hpp"
#include "texture_records.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void write_seed(const std::filesystem::path& dir, const std::string& target, int n, const Bytes& bytes) {
  std::filesystem::create_directories(dir / target);
  std::ofstream out(dir / target / ("seed-" + std::to_string(n)), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Seeds for the texture record targets and the decoding stage: records of
// every layout, textures of every supported format and a few unsupported.
void write_texture_seeds(const std::filesystem::path& dir) {
  using namespace tarnvale::testing;
  namespace fc = format_code;
  write_seed(dir, "surface_fuzz", 0, solid_surface(0x1, 0x80FF2010));
  write_seed(dir, "surface_fuzz", 1, textured_surface(0x4, 0x05000001, 0x04000001));
  write_seed(dir, "surface_texture_fuzz", 0, SurfaceTextureRecord{.id = 0x05000001, .textures = {1, 2, 3}}.bytes());
  write_seed(dir, "surface_texture_fuzz", 1, SurfaceTextureRecord{.id = 0x05000001}.bytes());
  write_seed(dir, "palette_fuzz", 0, PaletteRecord{.id = 0x04000001, .colors = {0xFF000000, 0x80FF2010}}.bytes());

  const PaletteRecord palette = sample_palette(0x04000001);
  int n = 0;
  for (std::uint32_t format : {fc::kR8G8B8, fc::kA8R8G8B8, fc::kA8, fc::kCustomLscapeR8G8B8, fc::kCustomLscapeAlpha,
                               fc::kP8, fc::kIndex16, fc::kDxt1, fc::kDxt3, fc::kDxt5, fc::kR5G6B5, 22u}) {
    const bool palettized = format == fc::kP8 || format == fc::kIndex16;
    const TextureRecord texture{.id = 0x06000001, .width = 6, .height = 5, .format = format,
                                .source = sample_source(format, 6, 5),
                                .default_palette_id = palettized ? std::optional(0x04000001u) : std::nullopt};
    Bytes with_palette = texture.bytes();
    const Bytes colours = palette.bytes();
    with_palette.insert(with_palette.end(), colours.begin() + 8, colours.begin() + 8 + 64);
    write_seed(dir, "texture_fuzz", n, texture.bytes());
    write_seed(dir, "to_rgba8_fuzz", n, with_palette);

    // decode_stage_fuzz: three u16 lengths, then Surface, SurfaceTexture, Texture, Palette.
    const Bytes surface = textured_surface(0x4, 0x05000001);
    const Bytes surface_texture = SurfaceTextureRecord{.id = 0x05000001, .textures = {0x06000009, 0x06000001}}.bytes();
    const Bytes texture_bytes = texture.bytes();
    Bytes stage;
    for (std::size_t length : {surface.size(), surface_texture.size(), texture_bytes.size()}) {
      stage.push_back(static_cast<std::uint8_t>(length));
      stage.push_back(static_cast<std::uint8_t>(length >> 8));
    }
    for (const Bytes* part : {&surface, &surface_texture, &texture_bytes, &colours}) stage.insert(stage.end(), part->begin(), part->end());
    write_seed(dir, "decode_stage_fuzz", n++, stage);
  }
  const Bytes solid = solid_surface(0x1, 0xFF102030);
  Bytes stage = {static_cast<std::uint8_t>(solid.size()), 0, 0, 0, 0, 0};
  stage.insert(stage.end(), solid.begin(), solid.end());
  write_seed(dir, "decode_stage_fuzz", n, stage);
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
  write_texture_seeds(dir);
  return 0;
}
