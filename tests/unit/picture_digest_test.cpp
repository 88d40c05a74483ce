#include <cstdio>

#include <gtest/gtest.h>

#include "tarnvale/dat/picture_digest.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tarnvale {
namespace {

// The digest is XXH3-128 over width and height as little-endian 32-bit
// integers, then the RGBA8 bytes; its text is the high half first, lower case.
TEST(PictureDigest, IsXxh3OverLittleEndianSizeThenPixels) {
  const std::vector<std::uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<std::uint8_t> hashed = {3, 0, 0, 0, 1, 0, 0, 0};  // 3 x 1
  hashed.insert(hashed.end(), rgba.begin(), rgba.end());
  const XXH128_hash_t expected = XXH3_128bits(hashed.data(), hashed.size());

  const PictureDigest digest = picture_digest(rgba, 3, 1);
  EXPECT_EQ(digest.high, expected.high64);
  EXPECT_EQ(digest.low, expected.low64);
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(expected.high64),
                static_cast<unsigned long long>(expected.low64));
  EXPECT_EQ(to_string(digest), text);
  EXPECT_NE(picture_digest(rgba, 1, 3), digest);  // same bytes, other shape
}

TEST(PictureDigest, TextReadsBackAndNothingElseDoes) {
  const PictureDigest digest{0x0123456789abcdefULL, 0xfedcba9876543210ULL};
  EXPECT_EQ(to_string(digest), "0123456789abcdeffedcba9876543210");
  EXPECT_EQ(parse_picture_digest(to_string(digest)), digest);
  EXPECT_EQ(to_string(PictureDigest{}), std::string(32, '0'));
  for (const char* text : {"", "0123456789abcdeffedcba987654321", "0123456789abcdeffedcba98765432100",
                           "0123456789ABCDEFfedcba9876543210", "0x23456789abcdeffedcba9876543210",
                           "0123456789abcdef-edcba9876543210", " 123456789abcdeffedcba9876543210"}) {
    EXPECT_FALSE(parse_picture_digest(text)) << text;
  }
}

}  // namespace
}  // namespace tarnvale
