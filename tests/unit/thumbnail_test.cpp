#include <gtest/gtest.h>

#include <random>

#include "tarnvale/workbench/survey/thumbnail.hpp"

namespace tarnvale::workbench {
namespace {

DecodedSurface image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels = {}) {
  if (pixels.empty()) pixels.assign(std::size_t{width} * height * 4, 200);
  return DecodedSurface{.pixels = std::move(pixels), .width = width, .height = height, .solid = false};
}

TEST(Thumbnail, LongerSideBecomes128AndTheAspectStays) {
  struct Case {
    std::uint32_t width, height, thumb_width, thumb_height;
  };
  const std::vector<Case> cases = {
      {2048, 1024, 128, 64}, {1024, 2048, 64, 128}, {300, 150, 128, 64}, {17, 133, 16, 128},
      {129, 129, 128, 128},  {128, 128, 128, 128},  {64, 32, 64, 32},    {1000, 1, 128, 1},
      {1, 1000, 1, 128},     {3, 1, 3, 1},
  };
  for (const auto& c : cases) {
    const RgbaImage t = make_thumbnail(image(c.width, c.height));
    EXPECT_EQ(t.width, c.thumb_width) << c.width << "x" << c.height;
    EXPECT_EQ(t.height, c.thumb_height) << c.width << "x" << c.height;
    EXPECT_EQ(t.pixels.size(), std::size_t{t.width} * t.height * 4);
  }
}

TEST(Thumbnail, SolidColourIsA16By16Square) {
  DecodedSurface solid = image(1, 1, {0xFF, 0x20, 0x10, 0x80});
  solid.solid = true;
  const RgbaImage t = make_thumbnail(solid);
  ASSERT_EQ(t.width, 16u);
  ASSERT_EQ(t.height, 16u);
  for (std::size_t i = 0; i < t.pixels.size(); i += 4) {
    ASSERT_EQ(std::vector(t.pixels.begin() + static_cast<std::ptrdiff_t>(i), t.pixels.begin() + static_cast<std::ptrdiff_t>(i) + 4),
              (std::vector<std::uint8_t>{0xFF, 0x20, 0x10, 0x80}));
  }
}

TEST(BoxFilter, AveragesEachBoxWithColoursWeightedByAlpha) {
  // 4x2 to 2x1: each output pixel covers a 2x2 box.
  const DecodedSurface source = image(4, 2, {
      255, 0, 0, 255,   0, 0, 0, 0,       10, 20, 30, 255,  30, 40, 50, 255,  //
      255, 0, 0, 255,   0, 0, 0, 0,       10, 20, 30, 255,  31, 40, 50, 255,
  });
  const RgbaImage t = box_filter(source, 2, 1);
  // Left: two opaque reds and two transparent blacks stay red, half covered.
  // Right: all opaque, a plain rounded mean.
  EXPECT_EQ(t.pixels, (std::vector<std::uint8_t>{255, 0, 0, 128, 20, 30, 40, 255}));
  // A box with no alpha at all keeps its plain colour mean.
  const RgbaImage clear = box_filter(image(2, 1, {100, 0, 0, 0, 200, 0, 0, 0}), 1, 1);
  EXPECT_EQ(clear.pixels, (std::vector<std::uint8_t>{150, 0, 0, 0}));
}

TEST(BoxFilter, UnevenRatioCoversEverySourcePixelOnce) {
  // 5 pixels to 2: boxes of 2 and 3 pixels; sums show each pixel counted once.
  const DecodedSurface source = image(5, 1, {0, 0, 0, 255, 2, 0, 0, 255, 10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255});
  const RgbaImage t = box_filter(source, 2, 1);
  EXPECT_EQ(t.pixels[0], 1);   // (0 + 2) / 2
  EXPECT_EQ(t.pixels[4], 20);  // (10 + 20 + 30) / 3
}

// The rule as plainly as it can be written: each box's colours weighted by
// alpha (plain when the box has no alpha), alpha its mean, rounded half up.
std::vector<std::uint8_t> reference_box_filter(const DecodedSurface& s, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t oy = 0; oy < height; ++oy) {
    for (std::uint32_t ox = 0; ox < width; ++ox) {
      std::uint64_t weighted[3] = {}, plain[3] = {}, alpha = 0, n = 0;
      for (std::uint64_t y = std::uint64_t{oy} * s.height / height; y < std::uint64_t{oy + 1} * s.height / height; ++y) {
        for (std::uint64_t x = std::uint64_t{ox} * s.width / width; x < std::uint64_t{ox + 1} * s.width / width; ++x) {
          const std::uint8_t* p = &s.pixels[(y * s.width + x) * 4];
          for (int c = 0; c < 3; ++c) weighted[c] += std::uint64_t{p[c]} * p[3], plain[c] += p[c];
          alpha += p[3];
          ++n;
        }
      }
      for (int c = 0; c < 3; ++c) {
        out.push_back(static_cast<std::uint8_t>(alpha > 0 ? (weighted[c] + alpha / 2) / alpha : (plain[c] + n / 2) / n));
      }
      out.push_back(static_cast<std::uint8_t>((alpha + n / 2) / n));
    }
  }
  return out;
}

TEST(BoxFilter, AgreesWithThePlainRuleOnMixedAlpha) {
  // Opaque, clear and partly transparent regions side by side, so that boxes
  // of every kind (and boxes straddling two kinds) occur at even and uneven
  // ratios.
  std::mt19937 random(11);
  struct Case {
    std::uint32_t width, height, out_width, out_height;
  };
  for (const Case& c : std::vector<Case>{{256, 256, 128, 128}, {300, 77, 128, 33}, {129, 129, 128, 128},
                                         {1000, 3, 128, 1}, {9, 640, 2, 128}}) {
    DecodedSurface source = image(c.width, c.height);
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) {
        std::uint8_t* p = &source.pixels[(std::size_t{y} * c.width + x) * 4];
        for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(random());
        const std::uint32_t region = (x * 3 / c.width + y * 2 / c.height) % 3;
        p[3] = region == 0 ? 255 : region == 1 ? 0 : static_cast<std::uint8_t>(random());
      }
    }
    EXPECT_EQ(box_filter(source, c.out_width, c.out_height).pixels,
              reference_box_filter(source, c.out_width, c.out_height))
        << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace tarnvale::workbench
