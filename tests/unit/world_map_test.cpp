// The world map: where each landblock's square lies, how a count becomes a
// colour, and the colour map's lightness.
#include <gtest/gtest.h>

#include <cmath>

#include "world/viridis.hpp"
#include "world/world_map.hpp"

namespace tarnvale::workbench {
namespace {

using Colour = std::array<std::uint8_t, 4>;

Colour pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// CIE L* of an sRGB colour: the lightness the eye sees, 0 to 100.
double lightness(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto linear = [](std::uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double y = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

TEST(WorldMap, EachLandblockIsAFourPixelSquareColumnFromTheWestRowFromTheSouth) {
  // Five landblocks with counts 1 to 5, so that each has its own colour.
  struct Case {
    std::uint16_t landblock;
    std::uint32_t left, top;  // its square's top-left pixel
  };
  const std::vector<Case> cases = {
      {0x0000, 0, 1020},        // south-west corner: bottom left
      {0xFF00, 1020, 1020},     // south-east: bottom right
      {0x00FF, 0, 0},           // north-west: top left
      {0xFFFF, 1020, 0},        // north-east: top right
      {0x1234, 0x12 * 4, (255 - 0x34) * 4},
  };
  WorldCounts counts;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    counts.held[cases[i].landblock] = true;
    counts.refs[cases[i].landblock] = i + 1;
  }
  const RgbaImage map = draw_world_map(counts);
  ASSERT_EQ(map.width, 1024u);
  ASSERT_EQ(map.height, 1024u);
  ASSERT_EQ(map.pixels.size(), 1024u * 1024u * 4u);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Colour expected = landblock_colour(true, i + 1, cases.size());
    EXPECT_EQ(expected[3], 255);
    for (std::uint32_t dy = 0; dy < 4; ++dy) {
      for (std::uint32_t dx = 0; dx < 4; ++dx) {
        EXPECT_EQ(pixel(map, c.left + dx, c.top + dy), expected) << std::hex << c.landblock << " +" << dx << "," << dy;
      }
    }
  }
  // Just outside a square is another landblock, not held: transparent.
  EXPECT_EQ(pixel(map, 0x12 * 4 - 1, (255 - 0x34) * 4)[3], 0);
  EXPECT_EQ(pixel(map, 0x12 * 4, (255 - 0x34) * 4 + 4)[3], 0);
  EXPECT_EQ(pixel(map, 4, 1020)[3], 0);
}

TEST(WorldMap, CountsBecomeColoursOnALogarithmicScale) {
  const Colour grey = kEmptyLandblockColour;
  auto viridis = [](std::size_t i) { return Colour{kViridis[i][0], kViridis[i][1], kViridis[i][2], 255}; };
  struct Case {
    bool held;
    std::uint64_t refs, largest;
    Colour colour;
  };
  const std::vector<Case> cases = {
      {false, 0, 100, {0, 0, 0, 0}},
      {false, 7, 100, {0, 0, 0, 0}},  // a count without its landblock is not drawn
      {true, 0, 100, grey},
      {true, 0, 0, grey},             // a world without any reference
      {true, 1, 1, viridis(255)},
      {true, 100, 100, viridis(255)},
      {true, 1, 255, viridis(32)},    // log 2 / log 256 = 1/8 of 255 = 31.9
      {true, 3, 255, viridis(64)},    // log 4 / log 256 = 1/4 of 255 = 63.75
      {true, 1, 1'000'000'000'000, viridis(6)},  // 255 log 2 / log 10^12 = 6.4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(landblock_colour(c.held, c.refs, c.largest), c.colour) << c.held << " " << c.refs << " of " << c.largest;
  }
}

TEST(WorldMap, LargestCountIsTheLowestLandblockWithTheMostReferences) {
  WorldCounts counts;
  EXPECT_EQ(largest_count_text(largest_count(counts)), "no references");
  counts.refs[0x9000] = 40;
  counts.refs[0x0102] = 40;
  counts.refs[0x0101] = 39;
  const LargestCount largest = largest_count(counts);
  EXPECT_EQ(largest.refs, 40u);
  EXPECT_EQ(largest.landblock, 0x0102);
  EXPECT_EQ(largest_count_text(largest), "largest total 40 references in landblock 0x0102");
}

TEST(Viridis, LightnessGrowsFromDarkToLightAndTheEmptyGreyIsDarkerStill) {
  // The published colours grow strictly lighter; rounding them to 8 bits
  // can take back a few hundredths of L* between neighbours, far below
  // what an eye can tell apart (about 1).
  constexpr double kRoundingDip = 0.05;
  double previous = lightness(kViridis[0][0], kViridis[0][1], kViridis[0][2]);
  EXPECT_LT(previous, 20.0);
  for (std::size_t i = 1; i < kViridis.size(); ++i) {
    const double l = lightness(kViridis[i][0], kViridis[i][1], kViridis[i][2]);
    EXPECT_GT(l, previous - kRoundingDip) << i;
    previous = l;
  }
  EXPECT_GT(previous, 90.0);
  const Colour grey = kEmptyLandblockColour;
  EXPECT_TRUE(grey[0] == grey[1] && grey[1] == grey[2]);
  EXPECT_LT(lightness(grey[0], grey[1], grey[2]), lightness(kViridis[0][0], kViridis[0][1], kViridis[0][2]));
}

}  // namespace
}  // namespace tarnvale::workbench
