// Texture::to_rgba8: each pixel format on small hand-worked fixtures, the
// size checks, the palettized check order, and the error texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnvale/dat/file_type/dxt.hpp"
#include "tarnvale/dat/file_type/texture.hpp"
#include "texture_records.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fc = testing::format_code;

// Dimensions are signed so negative sizes can be built, and length is always set to the source's
// size, so declared and actual lengths agree in every fixture.
Texture texture(std::int32_t width, std::int32_t height, std::uint32_t format, Bytes source,
                std::optional<std::uint32_t> palette_id = std::nullopt) {
  Texture t;
  t.width = width;
  t.height = height;
  t.format_raw = format;
  t.length = static_cast<std::int32_t>(source.size());
  t.source_data = std::move(source);
  t.default_palette_id = palette_id;
  return t;
}

// A palette source that records its calls and hands out a fixed result.
struct FakePalettes {
  std::expected<Palette, std::string> result = Palette{};
  std::vector<std::uint32_t> calls;

  PaletteFetcher fetcher() {
    return [this](std::uint32_t id) {
      calls.push_back(id);
      return result;
    };
  }
};

// A successful fetch returning these colours; tests check the colours and calls, not the palette's
// own id.
FakePalettes palettes_of(std::vector<std::uint32_t> colours) { return FakePalettes{Palette{0x04000001, std::move(colours)}, {}}; }

// Handed to formats that must never ask for a palette: a call fails the test at once.
const PaletteFetcher kNoFetch = [](std::uint32_t) -> std::expected<Palette, std::string> {
  ADD_FAILURE() << "fetch called for a format without palette";
  return std::unexpected("unexpected");
};

TEST(PixelFormat, TextFormsAreTheNamesOrOtherWithTheCode) {
  const std::vector<std::pair<std::uint32_t, std::string>> cases = {
      {0, "Unknown"}, {20, "R8G8B8"}, {21, "A8R8G8B8"}, {23, "R5G6B5"}, {26, "A4R4G4B4"}, {28, "A8"},
      {41, "P8"}, {101, "Index16"}, {243, "CustomLscapeR8G8B8"}, {244, "CustomLscapeAlpha"},
      {0x31545844, "Dxt1"}, {0x33545844, "Dxt3"}, {0x35545844, "Dxt5"}, {22, "Other(22)"},
      {0x32545844, "Other(844388420)"}, {0xFFFFFFFF, "Other(4294967295)"}};
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(to_string(pixel_format_from_code(code)), text);
    EXPECT_EQ(is_named(pixel_format_from_code(code)), !text.starts_with("Other"));
    // Even an unnamed code round-trips through pixel_format_code, so the raw value is never lost.
    EXPECT_EQ(pixel_format_code(pixel_format_from_code(code)), code);
  }
}

TEST(TextureDecodeError, Messages) {
  using E = TextureDecodeError;
  EXPECT_EQ(E(E::UnsupportedFormat{PixelFormat::R5G6B5}).message(), "unsupported pixel format: R5G6B5");
  EXPECT_EQ(E(E::UnsupportedFormat{pixel_format_from_code(22)}).message(), "unsupported pixel format: Other(22)");
  EXPECT_EQ(E(E::ShortRead{}).message(), "source_data too short for declared width/height");
  EXPECT_EQ(E(E::DimensionOverflow{}).message(), "width * height overflowed usize");
  EXPECT_EQ(E(E::MissingPaletteId{}).message(), "palettized format but no DefaultPaletteId in header");
  EXPECT_EQ(E(E::PaletteIndexOutOfRange{}).message(), "pixel index out of palette range");
  // A fetch failure's text is appended unchanged after the fixed prefix.
  EXPECT_EQ(E(E::PaletteFetch{"0x04000001: gone"}).message(), "palette fetch failed: 0x04000001: gone");
}

struct DirectCase {
  const char* name;
  std::uint32_t format;
  std::size_t bytes_per_pixel;
  // Four pixels, so 12 bytes for three-byte formats, 16 for four-byte and 4 for one-byte.
  Bytes source;    // 2 x 2 pixels
  Bytes expected;  // RGBA8, worked out by hand
};

const std::vector<DirectCase>& direct_cases() {
  static const std::vector<DirectCase> cases = {
      {"R8G8B8", fc::kR8G8B8, 3,
       {0x10, 0x20, 0x30, 0x01, 0x02, 0x03, 0xA0, 0xB0, 0xC0, 0xFF, 0x00, 0x7F},
       {0x30, 0x20, 0x10, 0xFF, 0x03, 0x02, 0x01, 0xFF, 0xC0, 0xB0, 0xA0, 0xFF, 0x7F, 0x00, 0xFF, 0xFF}},
      {"CustomLscapeR8G8B8", fc::kCustomLscapeR8G8B8, 3,
       {0x10, 0x20, 0x30, 0x01, 0x02, 0x03, 0xA0, 0xB0, 0xC0, 0xFF, 0x00, 0x7F},
       {0x10, 0x20, 0x30, 0xFF, 0x01, 0x02, 0x03, 0xFF, 0xA0, 0xB0, 0xC0, 0xFF, 0xFF, 0x00, 0x7F, 0xFF}},
      {"A8R8G8B8", fc::kA8R8G8B8, 4,
       {0x10, 0x20, 0x30, 0x40, 0x01, 0x02, 0x03, 0x00, 0xA0, 0xB0, 0xC0, 0xD0, 0x00, 0x00, 0x00, 0xFF},
       {0x30, 0x20, 0x10, 0x40, 0x03, 0x02, 0x01, 0x00, 0xC0, 0xB0, 0xA0, 0xD0, 0x00, 0x00, 0x00, 0xFF}},
      {"A8", fc::kA8, 1,
       {0x80, 0x00, 0xFF, 0x01},
       {0x80, 0x80, 0x80, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0x01, 0xFF}},
      {"CustomLscapeAlpha", fc::kCustomLscapeAlpha, 1,
       {0x80, 0x00, 0xFF, 0x01},
       {0x80, 0x80, 0x80, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x01, 0x01, 0xFF}},
  };
  return cases;
}

TEST(ToRgba8, DirectFormatsConvertEachPixelInSourceOrder) {
  for (const auto& c : direct_cases()) {
    const auto out = texture(2, 2, c.format, c.source).to_rgba8(kNoFetch);
    ASSERT_TRUE(out) << c.name;
    EXPECT_EQ(*out, c.expected) << c.name;
  }
}

TEST(ToRgba8, DirectFormatsNeedExactlyTheirBytesAndIgnoreTheRest) {
  for (const auto& c : direct_cases()) {
    // One byte short of width * height * bytes_per_pixel is a ShortRead; one byte extra is ignored
    // and the output is unchanged.
    Bytes one_short(c.source.begin(), c.source.end() - 1);
    const auto short_out = texture(2, 2, c.format, one_short).to_rgba8(kNoFetch);
    ASSERT_FALSE(short_out) << c.name;
    EXPECT_TRUE(short_out.error().is<TextureDecodeError::ShortRead>()) << c.name;

    Bytes one_long = c.source;
    one_long.push_back(0x5A);
    const auto long_out = texture(2, 2, c.format, one_long).to_rgba8(kNoFetch);
    ASSERT_TRUE(long_out) << c.name;
    EXPECT_EQ(*long_out, c.expected) << c.name;
  }
}

TEST(ToRgba8, EmptyImagesReadNoSource) {
  for (std::uint32_t format : {fc::kR8G8B8, fc::kA8R8G8B8, fc::kA8, fc::kCustomLscapeR8G8B8, fc::kCustomLscapeAlpha,
                               fc::kDxt1, fc::kDxt3, fc::kDxt5}) {
    // A zero in either dimension gives empty output with no source bytes, DXT included.
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
      const auto out = texture(w, h, format, {}).to_rgba8(kNoFetch);
      ASSERT_TRUE(out) << format;
      EXPECT_TRUE(out->empty());
    }
  }
  // Palettized: the identifier and the fetch are still required.
  for (std::uint32_t format : {fc::kP8, fc::kIndex16}) {
    auto palettes = palettes_of({});
    // Width 0 still needs a palette id and still fetches exactly once; without an id it fails with
    // MissingPaletteId before any fetch.
    const auto out = texture(0, 7, format, {}, 0x04000009).to_rgba8(palettes.fetcher());
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->empty());
    EXPECT_EQ(palettes.calls, std::vector<std::uint32_t>{0x04000009});
    EXPECT_TRUE(texture(0, 7, format, {}).to_rgba8(kNoFetch).error().is<TextureDecodeError::MissingPaletteId>());
  }
}

TEST(ToRgba8, UnsupportedFormatsAreDecidedByTheCodeAlone) {
  const std::vector<std::pair<std::uint32_t, std::string>> cases = {
      {0, "unsupported pixel format: Unknown"},
      {23, "unsupported pixel format: R5G6B5"},
      {26, "unsupported pixel format: A4R4G4B4"},
      {22, "unsupported pixel format: Other(22)"},
      {0x32545844, "unsupported pixel format: Other(844388420)"}};
  for (const auto& [code, message] : cases) {
    // The format is refused before any data check, so a 4 x 4 texture with no bytes reports
    // UnsupportedFormat, not ShortRead.
    const auto out = texture(4, 4, code, {}).to_rgba8(kNoFetch);  // no data at all
    ASSERT_FALSE(out) << code;
    EXPECT_TRUE(out.error().is<TextureDecodeError::UnsupportedFormat>());
    EXPECT_EQ(out.error().message(), message);
  }
}

TEST(ToRgba8, BadDimensionsAreRefusedFirstForEveryFormat) {
  const std::vector<std::uint32_t> formats = {0, 22, fc::kR8G8B8, fc::kA8R8G8B8, fc::kA8, fc::kP8, fc::kIndex16,
                                              fc::kDxt1, fc::kDxt3, fc::kDxt5};
  // Any negative dimension is a DimensionOverflow, even with the other dimension zero as in -4 x
  // 0.
  for (auto [w, h] : {std::pair{-1, 4}, std::pair{4, -1}, std::pair{INT32_MIN, INT32_MIN}, std::pair{-4, 0}}) {
    for (std::uint32_t format : formats) {
      // Unsupported codes 0 and 22 also report DimensionOverflow, and kNoFetch with a palette id
      // shows the size check runs before any palette fetch.
      const auto out = texture(w, h, format, Bytes(64, 1), 0x04000001).to_rgba8(kNoFetch);
      ASSERT_FALSE(out) << w << "x" << h << " format " << format;
      EXPECT_TRUE(out.error().is<TextureDecodeError::DimensionOverflow>()) << w << "x" << h << " format " << format;
    }
  }
}

TEST(ToRgba8, DxtOutputOverTheCapIsRefusedInsteadOfAllocated) {
  // 16384 x 16384 RGBA8 is exactly 1 GiB: the largest accepted (checked by
  // size only); one more row is refused.
  EXPECT_EQ(dxt_output_size(16384, 16384), std::size_t{1} << 30);
  EXPECT_EQ(dxt_output_size(16384, 16385), std::nullopt);
  EXPECT_EQ(dxt_output_size(0xFFFFFFFF, 0xFFFFFFFF), std::nullopt);
  // A zero width gives zero bytes whatever the height, so it is not refused.
  EXPECT_EQ(dxt_output_size(0, 0xFFFFFFFF), 0u);
  for (std::uint32_t format : {fc::kDxt1, fc::kDxt3, fc::kDxt5}) {
    for (auto [w, h] : {std::pair{16384, 16385}, std::pair{INT32_MAX, 1 << 4}, std::pair{INT32_MAX, INT32_MAX}}) {
      // Sixteen bytes of data do not matter: DXT output size is checked before decoding.
      const auto out = texture(w, h, format, Bytes(16, 0)).to_rgba8(kNoFetch);
      ASSERT_FALSE(out);
      EXPECT_TRUE(out.error().is<TextureDecodeError::DimensionOverflow>());
    }
  }
  // The decoders themselves never allocate past the cap either.
  EXPECT_TRUE(decompress_dxt1(Bytes(8, 0), 0xFFFFFFFF, 0xFFFFFFFF).empty());
}

TEST(ToRgba8, HugeDimensionsWithLittleDataAreShortReads) {
  // (2^31 - 1)^2 * 4 = 2^64 - 2^34 + 4 still fits a 64-bit size_t, so this is a short read rather
  // than an overflow.
  const auto out = texture(INT32_MAX, INT32_MAX, fc::kA8R8G8B8, Bytes(16, 0)).to_rgba8(kNoFetch);
  ASSERT_FALSE(out);
  EXPECT_TRUE(out.error().is<TextureDecodeError::ShortRead>());
}

TEST(ToRgba8, DxtFormatsUseTheBlockDecoders) {
  // 32 bytes is two DXT1 blocks' worth more than needed for 4 x 8, but exactly two 16-byte blocks
  // for DXT3 and DXT5; i * 37 + 11 makes the bytes vary.
  Bytes blocks(32);
  for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<std::uint8_t>(i * 37 + 11);
  EXPECT_EQ(*texture(4, 8, fc::kDxt1, blocks).to_rgba8(kNoFetch), decompress_dxt1(blocks, 4, 8));
  EXPECT_EQ(*texture(4, 8, fc::kDxt3, blocks).to_rgba8(kNoFetch), decompress_dxt3(blocks, 4, 8));
  EXPECT_EQ(*texture(4, 8, fc::kDxt5, blocks).to_rgba8(kNoFetch), decompress_dxt5(blocks, 4, 8));
  // No size check: missing blocks decode as transparent black.
  EXPECT_EQ(*texture(8, 8, fc::kDxt1, {}).to_rgba8(kNoFetch), Bytes(8 * 8 * 4, 0));
}

// --- Palettized formats

TEST(ToRgba8, P8LooksUpPackedColours) {
  auto palettes = palettes_of({0xFF102030, 0x80FF2010, 0x00000000, 0x7F010203});
  // Indices 3, 1, 0, 2 pick packed ARGB colours: 0x7F010203 gives 01 02 03 7F and 0x80FF2010 gives
  // FF 20 10 80; the texture's own palette id is fetched once.
  const auto out = texture(2, 2, fc::kP8, {3, 1, 0, 2}, 0x04000042).to_rgba8(palettes.fetcher());
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, (Bytes{0x01, 0x02, 0x03, 0x7F, 0xFF, 0x20, 0x10, 0x80, 0x10, 0x20, 0x30, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(palettes.calls, std::vector<std::uint32_t>{0x04000042});
}

TEST(ToRgba8, Index16ReadsLittleEndianIndices) {
  // 0x300 entries, all opaque black, so any index not set below decodes to 0, 0, 0, FF.
  std::vector<std::uint32_t> colours(0x0300, 0xFF000000);
  colours[0x0102] = 0xFFAABBCC;
  colours[0x0201] = 0x11223344;
  auto palettes = palettes_of(colours);
  // Bytes 02 01 read as index 0x0102 and 01 02 as 0x0201, low byte first; 00 00 picks entry 0.
  const auto out = texture(3, 1, fc::kIndex16, {0x02, 0x01, 0x01, 0x02, 0x00, 0x00}, 7).to_rgba8(palettes.fetcher());
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, (Bytes{0xAA, 0xBB, 0xCC, 0xFF, 0x22, 0x33, 0x44, 0x11, 0, 0, 0, 0xFF}));
}

TEST(ToRgba8, IndexMustBeInsideThePalette) {
  for (std::uint32_t format : {fc::kP8, fc::kIndex16}) {
    // Bytes per index (1 for P8, 2 for Index16); the second pixel's low byte sits at this offset.
    const std::size_t width = format == fc::kP8 ? 1 : 2;
    auto palettes = palettes_of({1, 2, 3, 4});
    Bytes last_ok(width * 2, 0);
    // Index 3 is the last entry of a four-colour palette and decodes; index 4 is the first
    // refused.
    last_ok[width] = 3;
    EXPECT_TRUE(texture(2, 1, format, last_ok, 1).to_rgba8(palettes.fetcher())) << format;
    Bytes first_bad = last_ok;
    first_bad[width] = 4;
    const auto out = texture(2, 1, format, first_bad, 1).to_rgba8(palettes.fetcher());
    ASSERT_FALSE(out);
    EXPECT_TRUE(out.error().is<TextureDecodeError::PaletteIndexOutOfRange>());

    auto empty = palettes_of({});
    // With an empty palette even index 0 is out of range.
    EXPECT_TRUE(texture(1, 1, format, Bytes(width, 0), 1).to_rgba8(empty.fetcher()).error().is<
                TextureDecodeError::PaletteIndexOutOfRange>());
  }
}

TEST(ToRgba8, PalettizedFailuresComeInTheirOrder) {
  using E = TextureDecodeError;
  for (std::uint32_t format : {fc::kP8, fc::kIndex16}) {
    // Missing identifier beats everything, and the palette is never fetched.
    auto failing = FakePalettes{std::unexpected("0x04000001: nope"), {}};
    auto out = texture(4, 4, format, {}).to_rgba8(failing.fetcher());
    EXPECT_TRUE(out.error().is<E::MissingPaletteId>());
    EXPECT_TRUE(failing.calls.empty());

    // A failed fetch beats a short source; its text is carried unchanged.
    out = texture(4, 4, format, {}, 0x04000001).to_rgba8(failing.fetcher());
    ASSERT_TRUE(out.error().is<E::PaletteFetch>());
    EXPECT_EQ(out.error().message(), "palette fetch failed: 0x04000001: nope");
    EXPECT_EQ(failing.calls, std::vector<std::uint32_t>{0x04000001});

    // A short source beats a bad index (every index here is out of range).
    auto empty = palettes_of({});
    // 4 x 4 needs 16 bytes for P8 and 32 for Index16, so each source is one byte short; every
    // index 9 would also be out of range for an empty palette.
    out = texture(4, 4, format, Bytes(format == fc::kP8 ? 15 : 31, 9), 1).to_rgba8(empty.fetcher());
    EXPECT_TRUE(out.error().is<E::ShortRead>());
    // The short source is found only after the palette was fetched, once.
    EXPECT_EQ(empty.calls.size(), 1u);
  }
}

}  // namespace
}  // namespace tarnvale
