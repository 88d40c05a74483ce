// Writes seed corpora for the fuzz targets from the test builders:
// fuzz_seeds <dir> creates <dir>/<target>/seed-N files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_builder.hpp"
#include "tarnvale/dat/material_model.hpp"
#include "geometry_records.hpp"
#include "lrs_compressor.hpp"
#include "texture_records.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each call makes the target's directory if needed and writes seed-N in binary; a repeated target
// and N replaces the earlier file.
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
  // One seed of each Surface layout, solid and textured; surface_fuzz checks that the layout
  // matches the flag word.
  write_seed(dir, "surface_fuzz", 0, solid_surface(0x1, 0x80FF2010));
  write_seed(dir, "surface_fuzz", 1, textured_surface(0x4, 0x05000001, 0x04000001));
  // One record listing three textures and one with the default, presumably empty, list.
  write_seed(dir, "surface_texture_fuzz", 0, SurfaceTextureRecord{.id = 0x05000001, .textures = {1, 2, 3}}.bytes());
  write_seed(dir, "surface_texture_fuzz", 1, SurfaceTextureRecord{.id = 0x05000001}.bytes());
  write_seed(dir, "palette_fuzz", 0, PaletteRecord{.id = 0x04000001, .colors = {0xFF000000, 0x80FF2010}}.bytes());

  const PaletteRecord palette = sample_palette(0x04000001);
  // n is shared by texture_fuzz, to_rgba8_fuzz and decode_stage_fuzz and only advances after the
  // decode-stage seed, so the three targets get the same seed number for each format; with twelve
  // codes in the list it ends at 12.
  int n = 0;
  for (std::uint32_t format : {fc::kR8G8B8, fc::kA8R8G8B8, fc::kA8, fc::kCustomLscapeR8G8B8, fc::kCustomLscapeAlpha,
                               fc::kP8, fc::kIndex16, fc::kDxt1, fc::kDxt3, fc::kDxt5, fc::kR5G6B5, 22u}) {
    // texture_fuzz requires a default palette id exactly for P8 and Index16, so only those two
    // codes are given one.
    const bool palettized = format == fc::kP8 || format == fc::kIndex16;
    const TextureRecord texture{.id = 0x06000001, .width = 6, .height = 5, .format = format,
                                .source = sample_source(format, 6, 5),
                                .default_palette_id = palettized ? std::optional(0x04000001u) : std::nullopt};
    Bytes with_palette = texture.bytes();
    const Bytes colours = palette.bytes();
    // to_rgba8_fuzz reads palette colours from the bytes after the record, so 64 bytes (16
    // colours) after the palette record's first 8 bytes are appended; sample_palette must
    // therefore produce at least 72 bytes.
    with_palette.insert(with_palette.end(), colours.begin() + 8, colours.begin() + 8 + 64);
    write_seed(dir, "texture_fuzz", n, texture.bytes());
    write_seed(dir, "to_rgba8_fuzz", n, with_palette);

    // decode_stage_fuzz: three u16 lengths, then Surface, SurfaceTexture, Texture, Palette.
    const Bytes surface = textured_surface(0x4, 0x05000001);
    // decode_stage_fuzz stores a texture only under 0x06000001, so the first id listed here is
    // absent from its archive.
    const Bytes surface_texture = SurfaceTextureRecord{.id = 0x05000001, .textures = {0x06000009, 0x06000001}}.bytes();
    const Bytes texture_bytes = texture.bytes();
    Bytes stage;
    // Each length becomes two bytes, low byte first, to match the three u16 values the target
    // copies out of the first six bytes; 300, for example, is written 0x2C 0x01.
    for (std::size_t length : {surface.size(), surface_texture.size(), texture_bytes.size()}) {
      stage.push_back(static_cast<std::uint8_t>(length));
      stage.push_back(static_cast<std::uint8_t>(length >> 8));
    }
    // The palette is given no length because the target hands it all the remaining bytes.
    for (const Bytes* part : {&surface, &surface_texture, &texture_bytes, &colours}) stage.insert(stage.end(), part->begin(), part->end());
    write_seed(dir, "decode_stage_fuzz", n++, stage);
  }
  const Bytes solid = solid_surface(0x1, 0xFF102030);
  // Only the surface has a non-zero length; the SurfaceTexture, Texture and Palette are empty, so
  // the solid surface must decode on its own.
  Bytes stage = {static_cast<std::uint8_t>(solid.size()), 0, 0, 0, 0, 0};
  stage.insert(stage.end(), solid.begin(), solid.end());
  write_seed(dir, "decode_stage_fuzz", n, stage);
}

// Records of every geometry kind, each with its optional sections present.
void write_geometry_seeds(const std::filesystem::path& dir) {
  using namespace tarnvale::testing;
  const BspFields leaf{"LEAF", 1, 1, {0}, {}, {}};
  // This tree has children on two levels and is used as both the physics and the drawing BSP
  // below.
  const BspFields tree{"BPIN", 0, 0, {0}, {}, {{"PORT", 0, 0, {0}, {{1, 0}}, {leaf, leaf}}, {"BpIN", 0, 0, {}, {}, {leaf}}}};

  GfxObjFields gfx;
  // Bit 0x1 is set and physics_bsp is given, which is the pairing gfx_obj_fuzz checks.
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
    // bsp_fuzz chooses the kind from bit 0 of the first byte, so seed 0 holds the tree as a
    // drawing tree and seed 1 as a physics tree.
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
  // Bit 0x8 is set together with restriction_obj, which is the pairing env_cell_fuzz checks.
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

// Tables as people write them: comments, every header form, quoting with
// line breaks, CR LF, and a few of the mistakes the reader names.
void write_override_table_seeds(const std::filesystem::path& dir) {
  // The second table begins with a byte order mark, uses CR LF and orders its columns differently;
  // the third ends inside an unclosed quote.
  const std::vector<std::string> tables = {
      "# overrides\ndid,category,note\n0x08000001,Stone,grey cliff\n\n0x08000002,Cloth,\"a, \"\"b\"\"\nc\"\n",
      "\xEF\xBB\xBFnote,did,category\r\nbanner,0x08000003,Glass\r\n",
      "did,category\n12a,stone\n12A,Wood\nxyz,Snow \n1,\"open\n",
  };
  for (std::size_t i = 0; i < tables.size(); ++i) {
    write_seed(dir, "override_table_fuzz", static_cast<int>(i), Bytes(tables[i].begin(), tables[i].end()));
  }
}

// A small model of two categories, without its checksum (the target seals
// what it is given).
void write_material_model_seed(const std::filesystem::path& dir) {
  std::vector<tarnvale::LabelledSurface> surfaces;
  // Eight surfaces: feature 0 holds 0 to 7, the first four are Stone and the rest Wood, and the
  // source alternates between two values.
  for (int i = 0; i < 8; ++i) {
    tarnvale::LabelledSurface s;
    s.features[0] = static_cast<float>(i);
    s.category = i < 4 ? "Stone" : "Wood";
    s.source = i % 2 ? "a" : "b";
    surfaces.push_back(s);
  }
  Bytes bytes = tarnvale::MaterialModel::train(surfaces)->to_bytes();
  // The trailing 8 bytes are removed because the target appends its own 64-bit XXH3 checksum when
  // it seals the input.
  bytes.resize(bytes.size() - 8);
  write_seed(dir, "material_model_fuzz", 0, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with status 2 and prints nothing.
  if (argc != 2) return 2;
  const std::filesystem::path dir = argv[1];
  using tarnvale::testing::ArchiveBuilder;

  int n = 0;
  for (std::uint32_t block_size : {64u, 256u}) {
    ArchiveBuilder builder({block_size, 3, true, block_size});
    // Twelve entries, where entry id has id*9 bytes each equal to id and every third entry is
    // compressed; with both block sizes plus the empty archive this gives archive seeds 0 to 2.
    for (std::uint32_t id = 1; id <= 12; ++id) builder.add(id, Bytes(id * 9, static_cast<std::uint8_t>(id)), id % 3 == 0);
    write_seed(dir, "archive_fuzz", n++, builder.build().bytes);
  }
  write_seed(dir, "archive_fuzz", n++, ArchiveBuilder().build().bytes);

  Bytes text;
  // 300 bytes that repeat a 17-character phrase.
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<std::uint8_t>("tarnvale archive "[i % 17]));
  write_seed(dir, "lrs_fuzz", 0, tarnvale::testing::compress_lrs(text));
  write_material_model_seed(dir);
  // The first four bytes declare an output size of 6 as a little-endian u32, the value lrs_fuzz
  // compares against the output.
  write_seed(dir, "lrs_fuzz", 1, Bytes{6, 0, 0, 0, 0x40, 0x41, 0x01, 0x03});
  write_texture_seeds(dir);
  write_geometry_seeds(dir);
  write_override_table_seeds(dir);
  return 0;
}
