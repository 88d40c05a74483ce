// The Surface, SurfaceTexture, Texture and Palette readers: fields in file
// order, the layouts chosen by earlier fields, and the context frames of
// every truncation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_writer.hpp"
#include "tarnvale/dat/file_type/palette.hpp"
#include "tarnvale/dat/file_type/surface.hpp"
#include "tarnvale/dat/file_type/surface_texture.hpp"
#include "tarnvale/dat/file_type/texture.hpp"
#include "texture_records.hpp"

namespace tarnvale {
namespace {

using testing::Bytes;
using testing::PaletteRecord;
using testing::SurfaceTextureRecord;
using testing::TextureRecord;
namespace fc = testing::format_code;

// The failure text the tests expect when a read runs past the end of the bytes; truncations and
// damaged counts both produce it.
constexpr const char* kEof = "failed to fill whole buffer";

// Keeps each frame's message in the order frames() gives them, so a test can compare the whole
// context chain with one vector; the Surface cuts show the innermost field comes first.
std::vector<std::string> frames_of(const ReadError& e) {
  std::vector<std::string> out;
  for (const auto& f : e.frames()) out.push_back(f.message);
  return out;
}

// Copies the first n bytes; n must not exceed bytes.size(), which expect_cuts keeps because its
// lengths stay below the last cut's until.
Bytes prefix(const Bytes& bytes, std::size_t n) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)); }

// The frames expected when a record is cut to a given length: each entry
// covers the lengths below `until`.
struct Cut {
  // Exclusive upper length; the lower bound is the previous Cut's until (0 for the first), so the
  // cuts must be listed in ascending order.
  std::size_t until;
  std::vector<std::string> frames;
  // Defaults to the end-of-data text; the Texture source_data cut overrides it with "not enough
  // bytes in reader".
  std::string failure = kEof;
};

// Cuts the record to every length shorter than it and checks the failure and
// frames at each.
template <class Unpack>
void expect_cuts(const Bytes& record, const std::vector<Cut>& cuts, Unpack unpack) {
  // len carries over from one Cut to the next, so each Cut covers [previous until, until): with
  // {4, ...} then {8, ...}, lengths 0 to 3 check the first frames and 4 to 7 the second.
  std::size_t len = 0;
  for (const auto& cut : cuts) {
    for (; len < cut.until; ++len) {
      const auto r = unpack(prefix(record, len));
      ASSERT_FALSE(r) << "length " << len;
      EXPECT_EQ(r.error().failure(), cut.failure) << "length " << len;
      EXPECT_EQ(frames_of(r.error()), cut.frames) << "length " << len;
    }
  }
  // The last until must equal the record's size, so every shorter length was checked exactly once;
  // the whole record must then unpack.
  ASSERT_EQ(len, record.size());
  EXPECT_TRUE(unpack(record));
}

// --- Surface

TEST(Surface, TextureBitsChooseTheLayout) {
  // The cases imply a record is textured exactly when bit 0x2 or 0x4 is set: 0x10016 has both
  // among others, while 0xFFFFFFF9 has every bit except those two and is solid.
  struct Case {
    std::uint32_t surface_type;
    bool textured;
  };
  for (const Case c : {Case{0x2, true}, Case{0x4, true}, Case{0x6, true}, Case{0x10016, true}, Case{0x0, false},
                       Case{0x1, false}, Case{0x10, false}, Case{0xFFFFFFF9, false}}) {
    // Both builders end with the same three floats, so the fields after the layout-dependent part
    // can be checked once for either layout.
    const Bytes bytes = c.textured ? testing::textured_surface(c.surface_type, 0x05000123, 0x04000456, {0.25f, 0.5f, 0.75f})
                                   : testing::solid_surface(c.surface_type, 0x80FF2010, {0.25f, 0.5f, 0.75f});
    const auto s = Surface::unpack(bytes);
    ASSERT_TRUE(s) << std::hex << c.surface_type;
    EXPECT_EQ(s->surface_type, c.surface_type);
    // Exactly one of texture_refs and color_value is present, as chosen by surface_type.
    EXPECT_EQ(s->texture_refs.has_value(), c.textured);
    EXPECT_EQ(s->color_value.has_value(), !c.textured);
    if (c.textured) {
      EXPECT_EQ(s->texture_refs->orig_texture_id, 0x05000123u);
      EXPECT_EQ(s->texture_refs->orig_palette_id, 0x04000456u);
    } else {
      EXPECT_EQ(*s->color_value, 0x80FF2010u);
    }
    EXPECT_EQ(s->translucency, 0.25f);
    EXPECT_EQ(s->luminosity, 0.5f);
    EXPECT_EQ(s->diffuse, 0.75f);
  }
}

TEST(Surface, ColourBytesAreStoredBlueFirst) {
  testing::ByteWriter w;
  // Bytes 10 20 30 40 read back as 0x40302010: the first stored byte becomes the lowest byte. The
  // extra 0xEE bytes show unpack does not require the input to be used up.
  w.u32(0x1).bytes({0x10, 0x20, 0x30, 0x40}).f32(0).f32(0).f32(0).bytes({0xEE, 0xEE});  // trailing bytes ignored
  const auto s = Surface::unpack(w.data());
  ASSERT_TRUE(s);
  EXPECT_EQ(*s->color_value, 0x40302010u);
}

TEST(Surface, EveryTruncationNamesItsField) {
  // A nested read reports two frames: the field inside TextureRefs first, then the Surface field
  // that holds it.
  const std::vector<std::string> refs_palette = {"While parsing field 'orig_palette_id' in TextureRefs",
                                                 "While parsing field 'texture_refs' in Surface"};
  // The textured layout is 24 bytes: surface_type (0 to 3), two ids (4 to 11), three floats (12 to
  // 23).
  expect_cuts(testing::textured_surface(0x2, 1, 2),
              {{4, {"While parsing field 'surface_type' in Surface"}},
               {8,
                {"While parsing field 'orig_texture_id' in TextureRefs",
                 "While parsing field 'texture_refs' in Surface"}},
               {12, refs_palette},
               {16, {"While parsing field 'translucency' in Surface"}},
               {20, {"While parsing field 'luminosity' in Surface"}},
               {24, {"While parsing field 'diffuse' in Surface"}}},
              Surface::unpack);
  // The solid layout is 20 bytes: a 4-byte colour replaces the 8 bytes of ids, so every later
  // boundary moves down by 4.
  expect_cuts(testing::solid_surface(0x1, 0xFF000000),
              {{4, {"While parsing field 'surface_type' in Surface"}},
               {8, {"While parsing field 'color_value' in Surface"}},
               {12, {"While parsing field 'translucency' in Surface"}},
               {16, {"While parsing field 'luminosity' in Surface"}},
               {20, {"While parsing field 'diffuse' in Surface"}}},
              Surface::unpack);
}

// --- SurfaceTexture

TEST(SurfaceTexture, ReadsItsFieldsAndTheUnalignedList) {
  // 25 bytes = id 4 + unknown_int 4 + unknown_byte 1 + count 4 + 3 ids of 4; the list begins at
  // offset 9, not a multiple of 4.
  const Bytes bytes = SurfaceTextureRecord{.id = 0x05000001, .unknown_int = 0xDEADBEEF, .unknown_byte = 0x7A, .textures = {0x06000001, 0x06000002, 0x06000003}}.bytes();
  ASSERT_EQ(bytes.size(), 25u);
  const auto st = SurfaceTexture::unpack(bytes);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->id, 0x05000001u);
  EXPECT_EQ(st->unknown_int, 0xDEADBEEFu);
  EXPECT_EQ(st->unknown_byte, 0x7A);
  EXPECT_EQ(st->textures, (std::vector<std::uint32_t>{0x06000001, 0x06000002, 0x06000003}));

  // With only id set, the stored list is empty and unpack returns an empty vector.
  const auto empty = SurfaceTexture::unpack(SurfaceTextureRecord{.id = 7}.bytes());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->textures.empty());
}

TEST(SurfaceTexture, EveryTruncationNamesItsField) {
  const std::vector<std::string> textures = {"While parsing field 'textures' in SurfaceTexture"};
  // 21 bytes; lengths 9 to 20 all fail under the single textures frame, whether the cut falls in
  // the count or in an element.
  expect_cuts(SurfaceTextureRecord{.id = 1, .unknown_int = 2, .unknown_byte = 3, .textures = {4, 5}}.bytes(),
              {{4, {"While parsing field 'id' in SurfaceTexture"}},
               {8, {"While parsing field 'unknown_int' in SurfaceTexture"}},
               {9, {"While parsing field 'unknown_byte' in SurfaceTexture"}},
               {21, textures}},
              SurfaceTexture::unpack);
}

TEST(SurfaceTexture, DamagedCountsFailUnderTheListFrame) {
  const std::vector<std::string> textures = {"While parsing field 'textures' in SurfaceTexture"};
  struct Case {
    std::int32_t stored_count;
    std::string failure;
  };
  // The stored count overrides the four ids written. Counts of 5 or 0x7FFFFFFF run past the data
  // and give the end-of-data text, while negative counts are refused with a message naming the
  // count; all of them fail under the textures frame.
  for (const Case& c : {Case{5, kEof}, Case{0x7FFFFFFF, kEof}, Case{-1, "count -1 out of range of usize"},
                        Case{INT32_MIN, "count -2147483648 out of range of usize"}}) {
    const auto r = SurfaceTexture::unpack(SurfaceTextureRecord{.id = 1, .textures = {4, 5, 6, 7}, .stored_count = c.stored_count}.bytes());
    ASSERT_FALSE(r) << c.stored_count;
    EXPECT_EQ(r.error().failure(), c.failure);
    EXPECT_EQ(frames_of(r.error()), textures);
  }
}

// --- Texture

TEST(Texture, ReadsItsFieldsAndThePaletteIdOnlyForPalettizedFormats) {
  // width 2 × height 3 = 6 source bytes, and the length read back is 6, the size of source.
  TextureRecord rec{.id = 0x06000010, .unknown = 0x11, .width = 2, .height = 3, .format = fc::kP8, .source = {1, 2, 3, 4, 5, 6}, .default_palette_id = 0x04000077};
  auto t = Texture::unpack(rec.bytes());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->id, 0x06000010u);
  EXPECT_EQ(t->_unknown, 0x11u);
  EXPECT_EQ(t->width, 2);
  EXPECT_EQ(t->height, 3);
  EXPECT_EQ(t->format(), PixelFormat::P8);
  EXPECT_EQ(t->length, 6);
  EXPECT_EQ(t->source_data, (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(t->default_palette_id, 0x04000077u);

  // Index16 also reads the palette id that follows the source.
  rec.format = fc::kIndex16;
  EXPECT_EQ(Texture::unpack(rec.bytes())->default_palette_id, 0x04000077u);

  // The same bytes under a format without palette: the id's bytes are trailing data.
  rec.format = fc::kR8G8B8;
  // The record still holds the 4 id bytes; under R8G8B8 they are not read, so unpack succeeds and
  // default_palette_id stays empty.
  t = Texture::unpack(rec.bytes());
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->default_palette_id);

  // Undefined codes are accepted here; conversion refuses them later.
  rec.format = 22;
  // format_raw keeps the undefined code unchanged.
  t = Texture::unpack(rec.bytes());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->format_raw, 22u);

  // With no source, length is 0 and source_data is empty; A8 reads no palette id.
  const auto empty = Texture::unpack(TextureRecord{.id = 1, .format = fc::kA8}.bytes());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->source_data.empty());
}

TEST(Texture, PalettizedRecordEndingAfterItsSourceFailsAtThePaletteId) {
  // Same one-byte source under P8 and R8G8B8: only the palettized format demands the 4 id bytes
  // after it.
  const Bytes cut = TextureRecord{.width = 1, .height = 1, .format = fc::kP8, .source = {9}}.bytes();  // no palette id written
  const auto r = Texture::unpack(cut);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().failure(), kEof);
  EXPECT_EQ(frames_of(r.error()), std::vector<std::string>{"While parsing field 'default_palette_id' in Texture"});
  EXPECT_TRUE(Texture::unpack(TextureRecord{.width = 1, .height = 1, .format = fc::kR8G8B8, .source = {9}}.bytes()));
}

TEST(Texture, EveryTruncationNamesItsField) {
  // 32 bytes: id, _unknown, width, height, format_raw and length take 4 bytes each (0 to 23),
  // source 24 to 27, palette id 28 to 31. A cut inside the source gives "not enough bytes in
  // reader" rather than the end-of-data text.
  expect_cuts(TextureRecord{.width = 2, .height = 1, .format = fc::kIndex16, .source = {1, 2, 3, 4}, .default_palette_id = 9}.bytes(),
              {{4, {"While parsing field 'id' in Texture"}},
               {8, {"While parsing field '_unknown' in Texture"}},
               {12, {"While parsing field 'width' in Texture"}},
               {16, {"While parsing field 'height' in Texture"}},
               {20, {"While parsing field 'format_raw' in Texture"}},
               {24, {"While parsing field 'length' in Texture"}},
               {28, {"While parsing field 'source_data' in Texture"}, "not enough bytes in reader"},
               {32, {"While parsing field 'default_palette_id' in Texture"}}},
              Texture::unpack);
}

TEST(Texture, NegativeLengthIsRefusedWithoutAFrame) {
  for (const std::int32_t length : {-1, -5, INT32_MIN}) {
    const auto r = Texture::unpack(TextureRecord{.width = 1, .height = 1, .format = fc::kA8, .source = {7}, .stored_length = length}.bytes());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), ReadError::Kind::Custom);
    EXPECT_EQ(r.error().text(), "count " + std::to_string(length) + " out of range of usize");
    // Position 24 is the offset just past the length field (bytes 20 to 23).
    EXPECT_EQ(r.error().position(), 24u);
  }
}

TEST(Texture, HugeLengthFailsAsAShortRunWithoutAllocating) {
  // A length of INT32_MAX with only 2 bytes present fails with the same text and frame as an
  // ordinary short source.
  const auto r = Texture::unpack(TextureRecord{.width = 1, .height = 1, .format = fc::kA8, .source = {7, 7}, .stored_length = INT32_MAX}.bytes());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().failure(), "not enough bytes in reader");
  EXPECT_EQ(frames_of(r.error()), std::vector<std::string>{"While parsing field 'source_data' in Texture"});
}

// --- Palette

TEST(Palette, ReadsColoursStoredBlueFirst) {
  testing::ByteWriter w;
  // Count 2; the colour bytes 01 02 03 FF read as 0xFF030201, first byte lowest, and the value
  // written with u32 reads back unchanged. The trailing 0xAA is not read.
  w.u32(0x04000001).i32(2).bytes({0x01, 0x02, 0x03, 0xFF}).u32(0x80102030).bytes({0xAA});  // trailing byte ignored
  const auto p = Palette::unpack(w.data());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->id, 0x04000001u);
  EXPECT_EQ(p->colors, (std::vector<std::uint32_t>{0xFF030201, 0x80102030}));

  const auto empty = Palette::unpack(PaletteRecord{.id = 5}.bytes());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->colors.empty());
}

TEST(Palette, TruncationsAndDamagedCountsFailUnderTheirFields) {
  // 16 bytes: id 0 to 3, then count and two colours; lengths 4 to 15 all fail under the colors
  // frame.
  expect_cuts(PaletteRecord{.id = 1, .colors = {0xFF000000, 0xFFFFFFFF}}.bytes(),
              {{4, {"While parsing field 'id' in Palette"}}, {16, {"While parsing field 'colors' in Palette"}}},
              Palette::unpack);

  const std::vector<std::string> colors = {"While parsing field 'colors' in Palette"};
  struct Case {
    std::int32_t stored_count;
    std::string failure;
  };
  // 255 colours are present, so a stored count of 256 is one entry too many and runs out of data.
  const std::vector<std::uint32_t> colours255(255, 0xFF123456);
  for (const Case& c : {Case{256, kEof}, Case{INT32_MAX, kEof}, Case{-3, "count -3 out of range of usize"}}) {
    const auto r = Palette::unpack(PaletteRecord{.id = 1, .colors = colours255, .stored_count = c.stored_count}.bytes());
    ASSERT_FALSE(r) << c.stored_count;
    EXPECT_EQ(r.error().failure(), c.failure);
    EXPECT_EQ(frames_of(r.error()), colors);
  }
}

}  // namespace
}  // namespace tarnvale
