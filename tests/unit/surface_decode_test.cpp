// The decoding stage of the tool on real archives: solid and textured
// surfaces, palettes through the archive, and each failure's message chain.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "archive_builder.hpp"
#include "tarnvale/dat/file_type/palette.hpp"
#include "tarnvale/dat/file_type/surface.hpp"
#include "tarnvale/dat/file_type/surface_texture.hpp"
#include "tarnvale/dat/file_type/texture.hpp"
#include "tarnvale/dat/surface_decode.hpp"
#include "temp_dir.hpp"
#include "texture_records.hpp"

namespace tarnvale {
namespace {

using tarnvale::DatDatabase;
using tarnvale::testing::ArchiveBuilder;
using tarnvale::testing::Bytes;
using tarnvale::testing::PaletteRecord;
using tarnvale::testing::SurfaceTextureRecord;
using tarnvale::testing::TempDir;
using tarnvale::testing::TextureRecord;
namespace fc = tarnvale::testing::format_code;

// The four record identifiers used throughout; the failure messages below spell them out in hex,
// so changing one means changing those expected strings too.
constexpr std::uint32_t kSurface = 0x08000010;
constexpr std::uint32_t kSurfaceTexture = 0x05000020;
constexpr std::uint32_t kTexture = 0x06000030;
constexpr std::uint32_t kPalette = 0x04000040;

// An archive holding the given files, opened.
DatDatabase open_archive(const TempDir& dir, const std::vector<std::pair<std::uint32_t, Bytes>>& files,
                         bool compress = false) {
  ArchiveBuilder builder({256, 3, true, 9});  // small blocks and nodes: real chains and a deep tree
  for (const auto& [id, bytes] : files) builder.add(id, bytes, compress);
  // Writing the archive to disk and reopening it sends each decode through the real file-reading
  // path.
  builder.build().write(dir / "portal.dat");
  auto db = DatDatabase::open(dir / "portal.dat");
  // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning void.
  EXPECT_TRUE(db);
  return std::move(*db);
}

TEST(DecodeStage, SolidSurfaceIsOnePixelOfItsColour) {
  TempDir dir;
  const auto db = open_archive(dir, {{kSurface, tarnvale::testing::solid_surface(0x51, 0x80FF2010)}});
  const auto decoded = decode_surface(db, kSurface);
  ASSERT_TRUE(decoded);
  // The packed 0x80FF2010 has alpha 0x80 in its top byte, then red FF, green 20, blue 10; the
  // output is one pixel ordered R, G, B, A.
  EXPECT_EQ(decoded->pixels, (Bytes{0xFF, 0x20, 0x10, 0x80}));
  EXPECT_EQ(decoded->width, 1u);
  EXPECT_EQ(decoded->height, 1u);
  EXPECT_TRUE(decoded->solid);
  EXPECT_EQ(decoded->surface_type, 0x51u);
  // A solid surface decodes no texture, so it reports neither a texture id nor a format.
  EXPECT_FALSE(decoded->texture_id);
  EXPECT_FALSE(decoded->format);
}

TEST(DecodeStage, TexturedSurfaceDecodesOnlyTheLastTextureWithItsPalette) {
  // The same records are tried stored plain and compressed; the decoded result must not depend on
  // storage.
  for (bool compress : {false, true}) {
    TempDir dir;
    // The first two textures are not in the archive: fetching either would fail.
    const auto db = open_archive(
        dir,
        {{kSurface, tarnvale::testing::textured_surface(0x10004, kSurfaceTexture, 0x04000999)},
         {kSurfaceTexture, SurfaceTextureRecord{.id = kSurfaceTexture, .textures = {0x06000001, 0x06000002, kTexture}}.bytes()},
         {kTexture, TextureRecord{.id = kTexture, .width = 3, .height = 2, .format = fc::kP8,
                                  .source = {0, 1, 2, 2, 1, 0}, .default_palette_id = kPalette}.bytes()},
         {kPalette, PaletteRecord{.id = kPalette, .colors = {0xFF0000FF, 0x8000FF00, 0x00FF0000}}.bytes()}},
        compress);
    const auto decoded = decode_surface(db, kSurface);
    // The first error message is printed only when decoding fails, to show which step broke.
    ASSERT_TRUE(decoded) << decoded.error().messages().front();
    EXPECT_EQ(decoded->width, 3u);
    EXPECT_EQ(decoded->height, 2u);
    EXPECT_FALSE(decoded->solid);
    EXPECT_EQ(decoded->surface_type, 0x10004u);
    EXPECT_EQ(decoded->texture_id, kTexture);
    EXPECT_EQ(decoded->format, PixelFormat::P8);
    // Index 0 is 0xFF0000FF, giving 0,0,255,255; index 1 is 0x8000FF00, giving 0,255,0,128; index
    // 2 is 0x00FF0000, giving 255,0,0,0; the indices 0,1,2,2,1,0 lay out two rows of three.
    EXPECT_EQ(decoded->pixels, (Bytes{0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0,  //
                                      255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255}));
  }
}

TEST(DecodeStage, ColourWinsWhenASurfaceCarriesBoth) {
  TempDir dir;
  // The archive is empty, so any attempt to follow texture_refs would fail; this overload decodes
  // a Surface value without fetching it.
  const auto db = open_archive(dir, {});
  tarnvale::Surface both;
  both.surface_type = 0x6;
  both.color_value = 0xFF010203;
  both.texture_refs = tarnvale::TextureRefs{kSurfaceTexture, 0};  // not in the archive
  const auto decoded = decode_surface(db, both);
  ASSERT_TRUE(decoded);
  // 0xFF010203 gives red 1, green 2, blue 3 and alpha 255.
  EXPECT_EQ(decoded->pixels, (Bytes{1, 2, 3, 255}));
}

TEST(DecodeStage, SurfaceWithNeitherColourNorTextureFails) {
  TempDir dir;
  const auto db = open_archive(dir, {});
  // A default Surface has neither a colour nor texture refs; the error is a single message with no
  // context added.
  const auto decoded = decode_surface(db, tarnvale::Surface{});
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().messages(), std::vector<std::string>{"surface neither solid_color nor textured"});
}

// One step of the surface, surface texture, texture, palette chain failing; messages runs from the
// outermost context to the root cause.
struct FailureCase {
  const char* name;
  std::vector<std::pair<std::uint32_t, Bytes>> files;
  std::vector<std::string> messages;
  bool from_archive = false;  // the archive failed to give a record, rather than a record failing to parse
};

// Each helper record points at the next identifier in the chain, so a case that stops adding files
// makes decoding fail at the following step.
Bytes surface_bytes() { return tarnvale::testing::textured_surface(0x2, kSurfaceTexture); }
Bytes surface_texture_bytes() { return SurfaceTextureRecord{.id = kSurfaceTexture, .textures = {kTexture}}.bytes(); }
Bytes p8_texture_bytes() {
  return TextureRecord{.id = kTexture, .width = 1, .height = 1, .format = fc::kP8, .source = {0},
                       .default_palette_id = kPalette}.bytes();
}

// The text the reader itself gives for bytes it cannot unpack.
template <class Record>
std::string reader_text(const Bytes& bytes) {
  // Asking the reader for its own text keeps the expectations in step with the reader's wording;
  // it relies on unpack failing for the given bytes.
  return Record::unpack(bytes).error().text();
}

std::vector<FailureCase> failure_cases() {
  const Bytes short_surface = {0x02, 0x00, 0x00};
  const Bytes short_surface_texture = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1};
  // A 1 x 1 A8 texture with stored_length 5; the one-line test later shows which field the reader
  // fails on.
  const Bytes short_texture = TextureRecord{.width = 1, .height = 1, .format = fc::kA8, .stored_length = 5}.bytes();
  // stored_count 2 against one colour given, so the reader runs out while parsing 'colors', as the
  // one-line test expects.
  const Bytes short_palette = PaletteRecord{.id = kPalette, .colors = {1}, .stored_count = 2}.bytes();
  // from_archive is true only where the archive could not give a file, including the missing
  // palette whose error is wrapped by Texture::to_rgba8; a short palette that exists and fails to
  // parse gives false.
  return {
      {"surface missing", {}, {"get_file 0x08000010", "File ID 08000010 not found in provider"}, true},
      {"surface short", {{kSurface, short_surface}}, {"Surface::unpack", reader_text<tarnvale::Surface>(short_surface)}},
      {"surface texture missing",
       {{kSurface, surface_bytes()}},
       {"get_file SurfaceTexture 0x05000020", "File ID 05000020 not found in provider"},
       true},
      {"surface texture short",
       {{kSurface, surface_bytes()}, {kSurfaceTexture, short_surface_texture}},
       {"SurfaceTexture::unpack", reader_text<tarnvale::SurfaceTexture>(short_surface_texture)}},
      {"no textures listed",
       {{kSurface, surface_bytes()}, {kSurfaceTexture, SurfaceTextureRecord{.id = kSurfaceTexture}.bytes()}},
       {"SurfaceTexture has no highest_res"}},
      {"texture missing",
       {{kSurface, surface_bytes()}, {kSurfaceTexture, surface_texture_bytes()}},
       {"get_file Texture 0x06000030", "File ID 06000030 not found in provider"},
       true},
      {"texture short",
       {{kSurface, surface_bytes()}, {kSurfaceTexture, surface_texture_bytes()}, {kTexture, short_texture}},
       {"Texture::unpack", reader_text<tarnvale::Texture>(short_texture)}},
      {"unsupported format",
       {{kSurface, surface_bytes()},
        {kSurfaceTexture, surface_texture_bytes()},
        {kTexture, TextureRecord{.width = 4, .height = 4, .format = fc::kR5G6B5}.bytes()}},
       {"Texture::to_rgba8", "unsupported pixel format: R5G6B5"}},
      {"palette missing",
       {{kSurface, surface_bytes()}, {kSurfaceTexture, surface_texture_bytes()}, {kTexture, p8_texture_bytes()}},
       {"Texture::to_rgba8", "palette fetch failed: 0x04000040: File ID 04000040 not found in provider"},
       true},
      {"palette short",
       {{kSurface, surface_bytes()},
        {kSurfaceTexture, surface_texture_bytes()},
        {kTexture, p8_texture_bytes()},
        {kPalette, short_palette}},
       {"Texture::to_rgba8",
        "palette fetch failed: Palette::unpack 0x04000040: " + reader_text<tarnvale::Palette>(short_palette)}},
  };
}

TEST(DecodeStage, EachFailureCarriesItsContextChain) {
  for (const auto& c : failure_cases()) {
    // Each case gets its own directory and archive, so files from one case never leak into the
    // next.
    TempDir dir;
    const auto db = open_archive(dir, c.files);
    const auto decoded = decode_surface(db, kSurface);
    ASSERT_FALSE(decoded) << c.name;
    EXPECT_EQ(decoded.error().messages(), c.messages) << c.name;
    // from_archive separates "the archive had no such file" from "the record's bytes did not
    // parse".
    EXPECT_EQ(decoded.error().from_archive(), c.from_archive) << c.name;
  }
}

TEST(DecodeStage, FailuresReadOnOneLineWithReaderErrorsFlattened) {
  // A reader error shows its failure and frame messages; its block, with
  // source positions and line feeds, is only for the full form.
  const std::map<std::string, std::string> expected = {
      {"surface missing", "get_file 0x08000010: File ID 08000010 not found in provider"},
      {"surface short", "Surface::unpack: failed to fill whole buffer: While parsing field 'surface_type' in Surface"},
      {"no textures listed", "SurfaceTexture has no highest_res"},
      {"palette short",
       "Texture::to_rgba8: palette fetch failed: Palette::unpack 0x04000040: failed to fill whole buffer: "
       "While parsing field 'colors' in Palette"},
  };
  for (const auto& c : failure_cases()) {
    TempDir dir;
    const auto db = open_archive(dir, c.files);
    const auto decoded = decode_surface(db, kSurface);
    ASSERT_FALSE(decoded) << c.name;
    const std::string line = decoded.error().one_line();
    // One-line form must hold no line feed even when a reader error's full form spans several
    // lines.
    EXPECT_EQ(line.find('\n'), std::string::npos) << c.name;
    // Every case's line begins with its outermost message, followed by ": " only when further
    // messages follow.
    EXPECT_TRUE(line.starts_with(c.messages.front() + (c.messages.size() > 1 ? ": " : ""))) << line;
    // Only the cases in the map have their whole line pinned; the rest are checked for the prefix
    // alone.
    if (auto it = expected.find(c.name); it != expected.end()) {
      EXPECT_EQ(line, it->second);
    }
  }
}

TEST(FetchPalette, HandsBackThePaletteOrAReasonNamingTheId) {
  TempDir dir;
  const auto db = open_archive(dir, {{kPalette, PaletteRecord{.id = kPalette, .colors = {7, 8}}.bytes()},
                                     {0x0400ABCD, Bytes{1, 2}}});
  const auto palette = fetch_palette(db, kPalette);
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->colors, (std::vector<std::uint32_t>{7, 8}));
  // The identifier is asked for in lower case but the message prints it as eight upper-case hex
  // digits; a missing palette carries only the id as context, without the get_file prefix.
  EXPECT_EQ(fetch_palette(db, 0x0400abce).error().full(), "0x0400ABCE: File ID 0400ABCE not found in provider");
  // A present but unparseable record gets "Palette::unpack" and its id before the reader's own
  // text.
  EXPECT_EQ(fetch_palette(db, 0x0400ABCD).error().full(),
            "Palette::unpack 0x0400ABCD: " + reader_text<tarnvale::Palette>(Bytes{1, 2}));
}

}  // namespace
}  // namespace tarnvale
