// surface-dump on generated archives: solid and textured surfaces in every
// supported format run clean, and each decoding failure prints its chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_builder.hpp"
#include "run_process.hpp"
#include "tarnvale/dat/file_type/palette.hpp"
#include "tarnvale/dat/file_type/surface.hpp"
#include "tarnvale/dat/file_type/surface_texture.hpp"
#include "tarnvale/dat/file_type/texture.hpp"
#include "temp_dir.hpp"
#include "texture_records.hpp"

namespace tarnvale {
namespace {

using testing::ArchiveBuilder;
using testing::Bytes;
using testing::PaletteRecord;
using testing::SurfaceTextureRecord;
using testing::TempDir;
using testing::TextureRecord;
namespace fc = testing::format_code;

// IDs of the one surface each test dumps and of the records below it: surface texture, texture and
// palette.
constexpr std::uint32_t kSurface = 0x0800ABCD;
constexpr std::uint32_t kSurfaceTexture = 0x05001234;
constexpr std::uint32_t kTexture = 0x06004321;
constexpr std::uint32_t kPalette = 0x04000777;

using Files = std::vector<std::pair<std::uint32_t, Bytes>>;

// Writes the files into a portal archive and runs surface-dump on kSurface.
testing::ProcessResult dump(const TempDir& dir, const Files& files) {
  ArchiveBuilder builder({512, 4, true, 3});
  for (const auto& [id, bytes] : files) builder.add(id, bytes, id == kTexture);  // textures stored compressed
  const std::string path = (dir / "client_portal.dat").string();
  builder.build().write(path);
  // Passes the DID without a 0x prefix, and --no-preview so no preview file is written.
  return testing::run_process(SURFACE_DUMP_PATH, {"--did", "0800ABCD", "--portal-dat", path, "--no-preview"});
}

// Every run prints this first on stderr; a clean run prints nothing else there.
std::string loading(const TempDir& dir) { return "Loading portal dat: " + (dir / "client_portal.dat").string() + "\n"; }

// How the tool prints a chain of an outermost message and one cause (whose
// later lines are indented like its first).
std::string printed_chain(const std::string& outer, const std::string& cause) {
  // Each newline in the cause is followed by four spaces: a cause of "a\nb" under "X" prints as
  // "Error: X\n\nCaused by:\n    a\n    b\n".
  std::string indented;
  for (char c : cause) {
    indented += c;
    if (c == '\n') indented += "    ";
  }
  return "Error: " + outer + "\n\nCaused by:\n    " + indented + "\n";
}

// The files come in the order surface, surface texture, texture, palette; failure_cases relies on
// this when it erases the third or replaces the last. The surface texture lists 0x06000001 before
// kTexture, but only kTexture is stored, so decoding fetches only the last entry.
Files textured_files(TextureRecord texture) {
  texture.id = kTexture;
  return {{kSurface, testing::textured_surface(0x4, kSurfaceTexture)},
          {kSurfaceTexture, SurfaceTextureRecord{.id = kSurfaceTexture, .textures = {0x06000001, kTexture}}.bytes()},
          {kTexture, texture.bytes()},
          {kPalette, testing::sample_palette(kPalette).bytes()}};
}

// A solid surface needs no texture records, only the surface itself.
TEST(Decode, SolidSurfaceRunsClean) {
  TempDir dir;
  const auto r = dump(dir, {{kSurface, testing::solid_surface(0x1, 0x80FF2010)}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, loading(dir));
}

// 13 by 9 is no whole number of 4 by 4 blocks, so the DXT formats are tested on partial blocks
// too; only P8 and Index16 name a palette.
TEST(Decode, TexturedSurfaceInEverySupportedFormatRunsClean) {
  for (std::uint32_t format : {fc::kR8G8B8, fc::kA8R8G8B8, fc::kA8, fc::kCustomLscapeR8G8B8, fc::kCustomLscapeAlpha,
                               fc::kP8, fc::kIndex16, fc::kDxt1, fc::kDxt3, fc::kDxt5}) {
    TempDir dir;
    const bool palettized = format == fc::kP8 || format == fc::kIndex16;
    const auto r = dump(dir, textured_files({.width = 13, .height = 9, .format = format,
                                             .source = testing::sample_source(format, 13, 9),
                                             .default_palette_id = palettized ? std::optional(kPalette) : std::nullopt}));
    EXPECT_EQ(r.status, 0) << format;
    EXPECT_EQ(r.err, loading(dir)) << format;
  }
}

// One run's files and the two parts of the error chain it should print.
struct FailureCase {
  const char* name;
  Files files;
  std::string outer;
  std::string cause;  // empty: no cause
};

std::vector<FailureCase> failure_cases() {
  // Each expected cause comes from unpacking the same bytes here, so the test follows the
  // unpacker's own wording.
  const Bytes short_surface = {0x04, 0x00, 0x00, 0x00, 0x34, 0x12, 0x00};
  const Bytes short_surface_texture = {1, 2, 3, 4, 5, 6, 7, 8};
  // Declares four source bytes but holds three.
  const TextureRecord short_texture{.width = 2, .height = 2, .format = fc::kA8, .source = {1, 2, 3}, .stored_length = 4};
  // Declares three colours but holds two.
  const Bytes short_palette = PaletteRecord{.id = kPalette, .colors = {1, 2}, .stored_count = 3}.bytes();
  // Replaces the palette, the last file, in a P8 texture's set.
  const auto with_palette = [&](Bytes palette) {
    Files files = textured_files({.width = 1, .height = 1, .format = fc::kP8, .source = {0}, .default_palette_id = kPalette});
    files.back().second = std::move(palette);
    return files;
  };
  // Names a palette that is not in the archive.
  Files no_palette = textured_files({.width = 1, .height = 1, .format = fc::kIndex16, .source = {0, 0},
                                     .default_palette_id = 0x04000099});
  Files missing_texture = textured_files({});
  // Removes the texture, the third file.
  missing_texture.erase(missing_texture.begin() + 2);

  // The cases follow the decode path: fetching and unpacking each record in turn, then pixel
  // conversion and the palette it needs. A SurfaceTexture with no textures has no highest_res and
  // prints one line with no cause; a 2 by 2 A8R8G8B8 source needs 16 bytes and gets 15.
  return {
      {"surface missing", {}, "get_file 0x0800ABCD", "File ID 0800ABCD not found in provider"},
      {"surface short", {{kSurface, short_surface}}, "Surface::unpack", Surface::unpack(short_surface).error().text()},
      {"surface texture missing",
       {{kSurface, testing::textured_surface(0x2, kSurfaceTexture)}},
       "get_file SurfaceTexture 0x05001234",
       "File ID 05001234 not found in provider"},
      {"surface texture short",
       {{kSurface, testing::textured_surface(0x2, kSurfaceTexture)}, {kSurfaceTexture, short_surface_texture}},
       "SurfaceTexture::unpack",
       SurfaceTexture::unpack(short_surface_texture).error().text()},
      {"no highest_res",
       {{kSurface, testing::textured_surface(0x2, kSurfaceTexture)},
        {kSurfaceTexture, SurfaceTextureRecord{.id = kSurfaceTexture}.bytes()}},
       "SurfaceTexture has no highest_res",
       ""},
      {"texture missing", missing_texture, "get_file Texture 0x06004321", "File ID 06004321 not found in provider"},
      {"texture short", textured_files(short_texture), "Texture::unpack",
       Texture::unpack(short_texture.bytes()).error().text()},
      {"texture negative length", textured_files({.width = 2, .height = 2, .format = fc::kA8, .stored_length = -4}),
       "Texture::unpack", "count -4 out of range of usize"},
      {"unsupported format", textured_files({.width = 2, .height = 2, .format = 22}), "Texture::to_rgba8",
       "unsupported pixel format: Other(22)"},
      {"short source", textured_files({.width = 2, .height = 2, .format = fc::kA8R8G8B8, .source = Bytes(15, 1)}),
       "Texture::to_rgba8", "source_data too short for declared width/height"},
      {"negative width", textured_files({.width = -2, .height = 2, .format = fc::kDxt1, .source = Bytes(8, 1)}),
       "Texture::to_rgba8", "width * height overflowed usize"},
      {"index out of range",
       textured_files({.width = 1, .height = 1, .format = fc::kIndex16, .source = {0x00, 0x01}, .default_palette_id = kPalette}),
       "Texture::to_rgba8", "pixel index out of palette range"},
      {"palette missing", no_palette, "Texture::to_rgba8",
       "palette fetch failed: 0x04000099: File ID 04000099 not found in provider"},
      {"palette short", with_palette(short_palette), "Texture::to_rgba8",
       "palette fetch failed: Palette::unpack 0x04000777: " + Palette::unpack(short_palette).error().text()},
  };
}

// Each failure exits 1 with empty stdout, and stderr is the loading line followed by exactly the
// expected chain.
TEST(Decode, EachFailurePrintsItsChainAndExitsWithOne) {
  for (const auto& c : failure_cases()) {
    TempDir dir;
    const auto r = dump(dir, c.files);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    const std::string chain = c.cause.empty() ? "Error: " + c.outer + "\n" : printed_chain(c.outer, c.cause);
    EXPECT_EQ(r.err, loading(dir) + chain) << c.name;
  }
}

}  // namespace
}  // namespace tarnvale
