// PNG files as the workbench writes them: read back by libspng, which checks
// every chunk's CRC and the zlib stream's checksum, to the same pixels.
#include <gtest/gtest.h>

#include <random>

#include "tarnvale/workbench/output/png_decode.hpp"
#include "tarnvale/workbench/output/png_encode.hpp"
#include "temp_dir.hpp"

namespace tarnvale::workbench {
namespace {

std::vector<std::uint8_t> noise(std::uint32_t width, std::uint32_t height, std::mt19937& random) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  // Runs of one colour beside noise, so that both matches and literals occur.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i / 64) % 2 ? 0x5A : static_cast<std::uint8_t>(random());
  return pixels;
}

TEST(PngEncode, ReadsBackToTheSamePixels) {
  std::mt19937 random(3);
  testing::TempDir dir;
  struct Size {
    std::uint32_t width, height;
  };
  for (const Size size : std::vector<Size>{{1, 1}, {3, 2}, {128, 128}, {1000, 1}, {1, 1000}, {517, 300}}) {
    const auto pixels = noise(size.width, size.height, random);
    const auto path = dir / "image.png";
    ASSERT_TRUE(write_png(path, pixels, size.width, size.height)) << size.width << "x" << size.height;
    const auto image = read_png(path, 4096);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, size.width);
    EXPECT_EQ(image->height, size.height);
    EXPECT_EQ(image->pixels, pixels) << size.width << "x" << size.height;
  }
}

TEST(PngEncode, SamePixelsGiveTheSameBytes) {
  std::mt19937 random(5);
  const auto pixels = noise(64, 48, random);
  EXPECT_EQ(encode_png(pixels, 64, 48), encode_png(pixels, 64, 48));
}

TEST(PngEncode, AnImageWithoutPixelsOrWithTooFewHasNoPngForm) {
  const std::vector<std::uint8_t> four(4);
  EXPECT_EQ(encode_png(four, 0, 1).error(), "the image has no pixels");
  EXPECT_EQ(encode_png(four, 2, 1).error(), "pixel buffer too short");
}

}  // namespace
}  // namespace tarnvale::workbench
