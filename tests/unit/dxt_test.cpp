// DXT1/3/5 block decoding: hand-built blocks for the expansion formula, the
// colour modes, alpha tables, edge blocks and short data, then whole images
// compressed by an independent encoder and compared with its own decoder.
#include <gtest/gtest.h>
#include <squish.h>

#include <array>
#include <cstdlib>
#include <random>
#include <vector>

#include "tarnvale/dat/file_type/dxt.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Rgba = std::array<int, 4>;
using Indices = std::array<std::uint8_t, 16>;  // one 2-bit (or 3-bit, 4-bit) value per pixel, row by row

// All-zero indices make every pixel show endpoint c0.
constexpr Indices kAllZero{};

// Packs 5-6-5 channels into a 16-bit endpoint with red in the top five bits and blue in the bottom
// five.
constexpr std::uint16_t rgb565(std::uint16_t r5, std::uint16_t g6, std::uint16_t b5) {
  return static_cast<std::uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

// Builds an 8-byte colour block: c0 and c1 little-endian, then 32 bits of 2-bit indices with pixel
// 0 in the lowest two bits.
Bytes colour_block(std::uint16_t c0, std::uint16_t c1, const Indices& indices) {
  std::uint32_t bits = 0;
  for (int p = 0; p < 16; ++p) bits |= std::uint32_t{indices[p]} << (2 * p);
  return {static_cast<std::uint8_t>(c0), static_cast<std::uint8_t>(c0 >> 8), static_cast<std::uint8_t>(c1),
          static_cast<std::uint8_t>(c1 >> 8), static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

// Builds a 16-byte DXT3 block: eight bytes of 4-bit alphas, the even pixel in the low nibble,
// followed by the colour block.
Bytes dxt3_block(const Indices& alphas, const Bytes& colours) {
  Bytes b(8);
  for (int p = 0; p < 16; ++p) b[p / 2] |= static_cast<std::uint8_t>(alphas[p] << (p % 2 == 0 ? 0 : 4));
  b.insert(b.end(), colours.begin(), colours.end());
  return b;
}

// Builds a DXT5 block: the two alpha endpoints, 48 bits of 3-bit codes as six little-endian bytes
// with pixel 0 lowest, then the colour block.
Bytes dxt5_block(std::uint8_t a0, std::uint8_t a1, const Indices& codes, const Bytes& colours) {
  std::uint64_t bits = 0;
  for (int p = 0; p < 16; ++p) bits |= std::uint64_t{codes[p]} << (3 * p);
  Bytes b{a0, a1};
  for (int i = 0; i < 6; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  b.insert(b.end(), colours.begin(), colours.end());
  return b;
}

// Decoded images are tightly packed RGBA rows, four bytes per pixel.
Rgba pixel(const Bytes& image, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * width + x) * 4;
  return {image[at], image[at + 1], image[at + 2], image[at + 3]};
}

// With modulo 4, each row gets indices 0, 1, 2, 3, so column x shows index x.
Indices counting(int modulo) {
  Indices out{};
  for (int p = 0; p < 16; ++p) out[p] = static_cast<std::uint8_t>(p % modulo);
  return out;
}

TEST(Dxt, EndpointExpansionUsesTheFixedFormula) {
  struct Case {
    std::uint16_t r5, g6, b5;
    Rgba expected;
  };
  // 5-bit 20, 25, 29 and 6-bit 53 are where the formula differs from rounding.
  for (const Case& c : {Case{20, 0, 0, {164, 0, 0, 255}}, Case{25, 0, 0, {205, 0, 0, 255}},
                        Case{29, 0, 0, {238, 0, 0, 255}}, Case{0, 53, 0, {0, 214, 0, 255}},
                        Case{0, 0, 20, {0, 0, 164, 255}}, Case{31, 63, 31, {255, 255, 255, 255}},
                        Case{1, 1, 1, {8, 4, 8, 255}}, Case{16, 32, 16, {132, 130, 132, 255}}}) {
    // c0 > c1 (c1 = 0 cannot be above any of these) keeps four-colour mode; every pixel shows c0.
    const Bytes out = decompress_dxt1(colour_block(rgb565(c.r5, c.g6, c.b5), 0, kAllZero), 4, 4);
    EXPECT_EQ(pixel(out, 4, 0, 0), c.expected) << c.r5 << " " << c.g6 << " " << c.b5;
    EXPECT_EQ(pixel(out, 4, 3, 3), c.expected);
  }
}

TEST(Dxt1, FourColourModeInterpolatesByThirds) {
  // 0xFFFF > 0 keeps four-colour mode: index 2 is (2*255 + 0) / 3 = 170 and index 3 is (255 + 2*0)
  // / 3 = 85.
  const Bytes out = decompress_dxt1(colour_block(0xFFFF, 0x0000, counting(4)), 4, 4);
  EXPECT_EQ(pixel(out, 4, 0, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(pixel(out, 4, 1, 0), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(pixel(out, 4, 2, 0), (Rgba{170, 170, 170, 255}));
  EXPECT_EQ(pixel(out, 4, 3, 0), (Rgba{85, 85, 85, 255}));
  // Uneven channels round down each on their own: c0 = (164, 214, 8), c1 = (8, 0, 255).
  const Bytes mixed = decompress_dxt1(colour_block(rgb565(20, 53, 1), rgb565(1, 0, 31), counting(4)), 4, 4);
  // Index 2 is (2*c0 + c1) / 3 per channel: (328+8)/3 = 112, (428+0)/3 = 142, (16+255)/3 = 90.
  EXPECT_EQ(pixel(mixed, 4, 2, 0), (Rgba{112, 142, 90, 255}));
  EXPECT_EQ(pixel(mixed, 4, 3, 0), (Rgba{60, 71, 172, 255}));
}

TEST(Dxt1, EqualOrAscendingEndpointsSelectThreeColoursAndTransparency) {
  for (const auto& [c0, c1] : {std::pair<std::uint16_t, std::uint16_t>{rgb565(10, 20, 30), rgb565(10, 20, 30)},
                               std::pair<std::uint16_t, std::uint16_t>{0x0000, 0xFFFF}}) {
    // Index 3 lands in column 3 of every row, which is checked row by row below.
    const Bytes out = decompress_dxt1(colour_block(c0, c1, counting(4)), 4, 4);
    for (std::uint32_t y = 0; y < 4; ++y) {
      EXPECT_EQ(pixel(out, 4, 3, y), (Rgba{0, 0, 0, 0}));  // index 3
      EXPECT_EQ(pixel(out, 4, 0, y)[3], 255);
      EXPECT_EQ(pixel(out, 4, 2, y)[3], 255);
    }
  }
  const Bytes mid = decompress_dxt1(colour_block(0x0000, 0xFFFF, counting(4)), 4, 4);
  EXPECT_EQ(pixel(mid, 4, 2, 0), (Rgba{127, 127, 127, 255}));  // (0 + 255) / 2, rounded down
  const Bytes same = decompress_dxt1(colour_block(rgb565(20, 53, 20), rgb565(20, 53, 20), counting(4)), 4, 4);
  // With equal endpoints the index-2 midpoint equals the endpoint itself.
  EXPECT_EQ(pixel(same, 4, 1, 0), (Rgba{164, 214, 164, 255}));
  EXPECT_EQ(pixel(same, 4, 2, 0), (Rgba{164, 214, 164, 255}));
}

TEST(Dxt1, IndicesRunAlongRowsLowBitsFirst) {
  Indices idx{};
  idx[1] = 1;   // x 1, y 0
  idx[6] = 1;   // x 2, y 1
  idx[15] = 1;  // x 3, y 3
  // Only the three pixels with index 1 take c1 (black); all others stay white.
  const Bytes out = decompress_dxt1(colour_block(0xFFFF, 0x0000, idx), 4, 4);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      const bool dark = (x == 1 && y == 0) || (x == 2 && y == 1) || (x == 3 && y == 3);
      EXPECT_EQ(pixel(out, 4, x, y)[0], dark ? 0 : 255) << x << "," << y;
    }
  }
}

TEST(Dxt1, EdgeBlocksWriteOnlyThePixelsInsideTheImage) {
  // 5 x 5 uses 2 x 2 blocks; each block is one solid colour.
  const std::array<std::uint16_t, 4> colours = {rgb565(31, 0, 0), rgb565(0, 63, 0), rgb565(0, 0, 31),
                                                 rgb565(31, 63, 0)};
  Bytes data;
  for (std::uint16_t c : colours) {
    const Bytes block = colour_block(c, 0, kAllZero);
    data.insert(data.end(), block.begin(), block.end());
  }
  const Bytes out = decompress_dxt1(data, 5, 5);
  ASSERT_EQ(out.size(), 5u * 5u * 4u);
  const std::array<Rgba, 4> expected = {Rgba{255, 0, 0, 255}, Rgba{0, 255, 0, 255}, Rgba{0, 0, 255, 255},
                                        Rgba{255, 255, 0, 255}};
  for (std::uint32_t y = 0; y < 5; ++y) {
    for (std::uint32_t x = 0; x < 5; ++x) {
      // Blocks are stored row by row, two per row here, so pixel (x, y) belongs to block (y/4)*2 +
      // x/4.
      EXPECT_EQ(pixel(out, 5, x, y), expected[(y / 4) * 2 + x / 4]) << x << "," << y;
    }
  }
}

TEST(Dxt, ShortDataStopsAtTheFirstIncompleteBlock) {
  const Bytes white = colour_block(0xFFFF, 0, kAllZero);
  Bytes data = white;
  data.insert(data.end(), white.begin(), white.begin() + 7);  // the second block lacks a byte
  // A 4x8 image is two stacked blocks; only the first is complete, so rows 4 to 7 stay zero.
  const Bytes out = decompress_dxt1(data, 4, 8);
  for (std::uint32_t y = 0; y < 8; ++y) {
    EXPECT_EQ(pixel(out, 4, 1, y), (y < 4 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0})) << y;
  }
  // Data ending inside a block row: the rest of that row is transparent
  // black even though the row above it decoded there.
  Bytes three_and_a_half;
  for (int b = 0; b < 3; ++b) three_and_a_half.insert(three_and_a_half.end(), white.begin(), white.end());
  three_and_a_half.insert(three_and_a_half.end(), white.begin(), white.begin() + 4);
  // An 8x8 image needs four blocks; with three and a half, the bottom-left block decodes and the
  // bottom-right does not.
  const Bytes partial_row = decompress_dxt1(three_and_a_half, 8, 8);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      const bool decoded = y < 4 || x < 4;
      EXPECT_EQ(pixel(partial_row, 8, x, y), (decoded ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0})) << x << "," << y;
    }
  }
  // One 16-byte block serves both DXT3 and DXT5; a cut block leaves all 4*4*4 = 64 bytes zero, and
  // empty data gives 8*4*4 = 128.
  const Bytes block16 = dxt5_block(255, 255, kAllZero, white);
  for (auto* decode : {decompress_dxt3, decompress_dxt5}) {
    const Bytes cut = decode(Bytes(block16.begin(), block16.end() - 1), 4, 4);
    EXPECT_EQ(cut, Bytes(64, 0));
    EXPECT_EQ(decode({}, 8, 4), Bytes(128, 0));
    // Zero width gives empty output even with a full block present.
    EXPECT_TRUE(decode(block16, 0, 4).empty());
  }
  // An empty image is empty at once, however many block rows its other side has.
  for (auto* decode : {decompress_dxt1, decompress_dxt3, decompress_dxt5}) {
    EXPECT_TRUE(decode(Bytes(64, 0xAB), 0, 0xFFFFFFFF).empty());
    EXPECT_TRUE(decode(Bytes(64, 0xAB), 0xFFFFFFFF, 0).empty());
  }
  // Extra bytes after the last needed block are ignored.
  Bytes long_data = white;
  long_data.push_back(0x33);
  EXPECT_EQ(decompress_dxt1(long_data, 4, 4), decompress_dxt1(white, 4, 4));
}

TEST(Dxt3, AlphaNibblesLowFirstTimesSeventeen) {
  Indices alphas{};
  // Descending alphas make every nibble distinct, so a swapped nibble order would show; pixel 5,
  // at (1, 1), is set to 8, which gives 136.
  for (int p = 0; p < 16; ++p) alphas[p] = static_cast<std::uint8_t>(15 - p);
  alphas[5] = 8;
  // c0 <= c1 would mean three colours in DXT1; DXT3 always uses four.
  const Bytes out = decompress_dxt3(dxt3_block(alphas, colour_block(0x0000, 0xFFFF, counting(4))), 4, 4);
  for (std::uint32_t p = 0; p < 16; ++p) {
    // Multiplying a nibble by 17 maps 0 to 15 onto 0 to 255.
    EXPECT_EQ(pixel(out, 4, p % 4, p / 4)[3], alphas[p] * 17) << p;
  }
  EXPECT_EQ(pixel(out, 4, 1, 1)[3], 136);
  EXPECT_EQ(pixel(out, 4, 3, 0), (Rgba{170, 170, 170, 255 - 3 * 17}));  // index 3: (0 + 2*255) / 3
  EXPECT_EQ(pixel(out, 4, 2, 0), (Rgba{85, 85, 85, 255 - 2 * 17}));
}

TEST(Dxt5, AlphaTablesForBothOrders) {
  const Bytes colours = colour_block(0xFFFF, 0, kAllZero);
  const auto alphas_of = [&](std::uint8_t a0, std::uint8_t a1) {
    // With counting(8), pixel k gets code k % 8, so the first eight pixels read out the alpha
    // table in order and the last eight must repeat it.
    const Bytes out = decompress_dxt5(dxt5_block(a0, a1, counting(8), colours), 4, 4);
    std::array<int, 8> table{};
    for (int k = 0; k < 8; ++k) table[k] = pixel(out, 4, k % 4, k / 4)[3];
    for (int k = 8; k < 16; ++k) EXPECT_EQ(pixel(out, 4, k % 4, k / 4)[3], table[k - 8]);
    return table;
  };
  // a0 > a1 selects eight values with sixths between them: code 2 is (6*255 + 0)/7 = 218 and code
  // 7 is 255/7 = 36.
  EXPECT_EQ(alphas_of(255, 0), (std::array<int, 8>{255, 0, 218, 182, 145, 109, 72, 36}));
  // a0 <= a1 selects six values with fifths between them, plus fixed 0 and 255: code 2 is (4*0 +
  // 255)/5 = 51.
  EXPECT_EQ(alphas_of(0, 255), (std::array<int, 8>{0, 255, 51, 102, 153, 204, 0, 255}));
  // Equal endpoints take the six-value table, so codes 6 and 7 still give 0 and 255.
  EXPECT_EQ(alphas_of(100, 100), (std::array<int, 8>{100, 100, 100, 100, 100, 100, 0, 255}));
  // Code 2 is (6*200 + 13)/7 = 173 and code 7 is (200 + 6*13)/7 = 39, both rounded down.
  EXPECT_EQ(alphas_of(200, 13), (std::array<int, 8>{200, 13, 173, 146, 119, 93, 66, 39}));
  // Colours: always four-colour mode, whatever the endpoint order.
  const Bytes out = decompress_dxt5(dxt5_block(255, 255, counting(4), colour_block(0x0000, 0xFFFF, counting(4))), 4, 4);
  // Endpoints 0x0000 < 0xFFFF would mean three colours in DXT1, yet index 3 here gives 170, the
  // four-colour value.
  EXPECT_EQ(pixel(out, 4, 3, 0), (Rgba{170, 170, 170, 255}));
}

// --- Against an independent encoder and decoder

Bytes noisy_image(std::uint32_t width, std::uint32_t height, unsigned seed) {
  // Seeded from the size, so each image is the same on every run.
  std::mt19937 rng(seed);
  Bytes rgba(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Gradients plus noise give blocks with varied endpoints and indices.
      const std::size_t at = (std::size_t{y} * width + x) * 4;
      rgba[at] = static_cast<std::uint8_t>(x * 7 + rng() % 40);
      rgba[at + 1] = static_cast<std::uint8_t>(y * 5 + rng() % 40);
      rgba[at + 2] = static_cast<std::uint8_t>((x ^ y) * 3 + rng() % 90);
      // Alpha varies, with a quarter of the pixels random, so DXT1 encoding meets low alpha and
      // the transparency check below has blocks to count.
      rgba[at + 3] = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() % 256 : 255 - (x + y) % 64);
    }
  }
  return rgba;
}

TEST(Dxt, MatchesAnIndependentDecoderOnIndependentlyEncodedImages) {
  struct Format {
    const char* name;
    int flags;
    std::vector<std::uint8_t> (*decode)(std::span<const std::uint8_t>, std::uint32_t, std::uint32_t);
  };
  for (const Format& f : {Format{"dxt1", squish::kDxt1, decompress_dxt1}, Format{"dxt3", squish::kDxt3, decompress_dxt3},
                          Format{"dxt5", squish::kDxt5, decompress_dxt5}}) {
    for (auto [w, h] : {std::pair{64u, 32u}, std::pair{37u, 23u}}) {
      const Bytes source = noisy_image(w, h, w * 31 + h);
      const int iw = static_cast<int>(w);
      const int ih = static_cast<int>(h);
      // squish reports the block storage size for the chosen format and dimensions.
      Bytes blocks(static_cast<std::size_t>(squish::GetStorageRequirements(iw, ih, f.flags)));
      squish::CompressImage(source.data(), iw, ih, blocks.data(), f.flags | squish::kColourRangeFit);
      Bytes reference(source.size());
      // squish decodes its own blocks into the reference that our decoder is compared against.
      squish::DecompressImage(reference.data(), iw, ih, blocks.data(), f.flags);

      const Bytes ours = f.decode(blocks, w, h);
      ASSERT_EQ(ours.size(), reference.size());
      int max_colour_diff = 0;
      int transparent = 0;
      for (std::size_t i = 0; i < ours.size(); ++i) {
        const int diff = std::abs(int{ours[i]} - int{reference[i]});
        if (i % 4 == 3) {
          // Alpha must match exactly; ASSERT stops at the first mismatch so one bad block does not
          // flood the output.
          ASSERT_EQ(ours[i], reference[i]) << f.name << " alpha at byte " << i;  // alpha is exact
          transparent += ours[i] == 0;
        } else {
          max_colour_diff = std::max(max_colour_diff, diff);
        }
      }
      // The endpoint expansion may differ from the reference's by one step;
      // a wrong index, bit or byte order shows up as far larger differences.
      EXPECT_LE(max_colour_diff, 1) << f.name << " " << w << "x" << h;
      // Only DXT1 colour blocks can encode transparency, so only they must yield zero-alpha
      // pixels.
      if (f.flags == squish::kDxt1) {
        EXPECT_GT(transparent, 0) << "three-colour blocks were exercised";
      }
    }
  }
}

}  // namespace
}  // namespace tarnvale
