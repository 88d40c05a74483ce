/*
 * Tests read_compressed_u32 and read_smart_vec. read_compressed_u32 reads an unsigned integer in a
 * one-, two- or four-byte form, chosen by the top bits of its first byte. read_smart_vec reads a
 * packed count followed by that many 32-bit values. The cases check the value, the bytes consumed,
 * the bare error on cut input, and round trips through testing::put_compressed_u32.
 */
#include <gtest/gtest.h>

#include "geometry_records.hpp"
#include "tarnvale/dat/packed.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One input, the value it should give, and how many bytes the cursor should advance.
struct PackedCase {
  Bytes bytes;
  std::uint32_t value;
  std::size_t consumed;
};

// Below 0x80 the byte is the value. From 0x80 to 0xBF, its low six bits are the high byte and the
// next byte the low byte: 0x81 0x02 gives 0x0102. From 0xC0 up, the low six bits and the next byte
// give bits 29–16, then a little-endian word follows: 0xC1 0x02 0x03 0x04 gives 0x0102 << 16 |
// 0x0403. The largest value is 0x3FFFFFFF.
TEST(PackedInteger, AllThreeForms) {
  const std::vector<PackedCase> cases = {
      {{0x00}, 0, 1},
      {{0x40}, 64, 1},  // bit 6 alone does not select a long form
      {{0x7F}, 127, 1},
      {{0x80, 0x00}, 0, 2},
      {{0x80, 0x05}, 5, 2},  // longer than needed is fine
      {{0x81, 0x02}, 0x0102, 2},
      {{0xBF, 0xFF}, 0x3FFF, 2},
      {{0xC0, 0x00, 0x05, 0x00}, 5, 4},
      {{0xC1, 0x02, 0x03, 0x04}, 0x01020403, 4},  // bits 29-16 high byte first, then a LE word
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0x3FFFFFFF, 4},
      {{0x05, 0xAA}, 5, 1},  // trailing bytes are left alone
  };
  for (const auto& c : cases) {
    ByteCursor cursor(c.bytes);
    auto value = read_compressed_u32(cursor);
    ASSERT_TRUE(value) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(*value, c.value) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(cursor.position(), c.consumed) << ::testing::PrintToString(c.bytes);
  }
}

// Each input is too short for the form its first byte selects. The error is the plain short-read
// text, with no field frames.
TEST(PackedInteger, ShortFormsFailBareAtEveryCut) {
  for (const Bytes& bytes : std::vector<Bytes>{{}, {0x81}, {0xC0}, {0xC0, 0x01}, {0xC0, 0x01, 0x02}}) {
    ByteCursor cursor(bytes);
    auto value = read_compressed_u32(cursor);
    ASSERT_FALSE(value) << ::testing::PrintToString(bytes);
    EXPECT_EQ(value.error().text(), "failed to fill whole buffer");
    EXPECT_TRUE(value.error().frames().empty());
  }
}

// Widths too narrow for a value are skipped: one byte holds only values below 0x80, two bytes only
// values below 0x4000. Every byte written must be consumed.
TEST(PackedInteger, BuilderRoundTripsEveryWidth) {
  for (std::uint32_t value : {0u, 1u, 0x7Fu, 0x80u, 0x3FFFu, 0x4000u, 0x123456u, 0x3FFFFFFFu}) {
    for (int width : {0, 1, 2, 4}) {
      if ((width == 1 && value >= 0x80) || (width == 2 && value >= 0x4000)) continue;
      testing::ByteWriter w;
      testing::put_compressed_u32(w, value, width);
      const Bytes bytes = w.take();
      ByteCursor cursor(bytes);
      EXPECT_EQ(*read_compressed_u32(cursor), value) << value << " width " << width;
      EXPECT_EQ(cursor.position(), bytes.size());
    }
  }
}

// {0x80, 0x00} is a zero count in the two-byte form. A count of 200 is at least 0x80, so it takes
// two bytes: 2 + 200 × 4 = 802, and the last value is 199 × 3 = 597.
TEST(SmartVec, ReadsCountThenValues) {
  const std::vector<std::pair<Bytes, std::vector<std::uint32_t>>> cases = {
      {{0x00}, {}},
      {{0x80, 0x00}, {}},
      {{0x02, 1, 0, 0, 0, 2, 0, 0, 0}, {1, 2}},
  };
  for (const auto& [bytes, expected] : cases) {
    ByteCursor cursor(bytes);
    EXPECT_EQ(*read_smart_vec(cursor), expected);
    EXPECT_EQ(cursor.position(), bytes.size());
  }
  testing::ByteWriter w;
  testing::put_compressed_u32(w, 200);
  for (std::uint32_t i = 0; i < 200; ++i) w.u32(i * 3);
  const Bytes long_list = w.take();
  ByteCursor cursor(long_list);
  const auto values = *read_smart_vec(cursor);
  ASSERT_EQ(values.size(), 200u);
  EXPECT_EQ(values[199], 597u);
  EXPECT_EQ(cursor.position(), 2u + 800u);
}

// All three fail with the same short-read text, whether a value, the count itself, or the room for
// 0x3FFFFFFF values runs out.
TEST(SmartVec, ShortListsAndHugeCountsFailBare) {
  const std::vector<Bytes> cases = {
      {0x02, 1, 0, 0, 0, 2, 0, 0},          // last value cut to 3 bytes
      {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4},  // a count of a billion over 4 bytes
      {0x81},                                // the count itself is cut
  };
  for (const auto& bytes : cases) {
    ByteCursor cursor(bytes);
    auto list = read_smart_vec(cursor);
    ASSERT_FALSE(list) << ::testing::PrintToString(bytes);
    EXPECT_EQ(list.error().text(), "failed to fill whole buffer");
  }
}

}  // namespace
}  // namespace tarnvale
