/*
 * Tests decompress_lrs on hand-built token streams and on round trips through a test-only
 * compressor. As these cases use it, a stream starts with a 4-byte little-endian declared output
 * size. Flag bytes follow, each governing up to eight tokens from the high bit down: a clear bit
 * means one literal byte, and a set bit means a distance byte and a length byte. For example,
 * {6,0,0,0, 0x40, 0x41, 0x01, 0x03} gives literal 0x41, then a distance-1 copy of 3+2 = 5 bytes,
 * so six 0x41 in all. Both overloads are checked.
 */
#include <gtest/gtest.h>

#include <random>

#include "lrs_compressor.hpp"
#include "tarnvale/dat/utils.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct DecodeCase {
  const char* name;
  Bytes input;
  Bytes output;
};

TEST(DecompressLrs, TokenStreams) {
  const std::vector<DecodeCase> cases = {
      {"literal then distance-1 back-reference", {6, 0, 0, 0, 0x40, 0x41, 0x01, 0x03}, Bytes(6, 0x41)},
      {"shorter than a size prefix is returned as it came", {1, 2, 3}, {1, 2, 3}},
      {"declared size 0 ignores what follows", {0, 0, 0, 0, 0x00, 9, 9, 9}, {}},
      {"back-reference stops at the declared size", {4, 0, 0, 0, 0x40, 0x41, 0x01, 0x0F, 0x00, 0x55}, Bytes(4, 0x41)},
      {"stream ending early gives the shorter output", {10, 0, 0, 0, 0x00, 1, 2, 3}, {1, 2, 3}},
      {"distance 0 ends decoding", {10, 0, 0, 0, 0x40, 7, 0x00, 0x03, 8}, {7}},
      {"cut-off back-reference ends decoding", {10, 0, 0, 0, 0x40, 7, 0x01}, {7}},
      {"back-reference with nothing produced yet ends decoding", {10, 0, 0, 0, 0x80, 0x01, 0x00, 5}, {}},
      {"distance past the start copies the first byte", {5, 0, 0, 0, 0x20, 1, 2, 0x09, 0x01}, {1, 2, 1, 1, 1}},
      {"tokens after the declared size are ignored", {2, 0, 0, 0, 0x00, 1, 2, 3, 4}, {1, 2}},
      {"flag byte with no token after it", {3, 0, 0, 0, 0x00, 1, 2, 3, 0x00}, {1, 2, 3}},
      {"nine tokens need a second flag byte", {9, 0, 0, 0, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 9},
       {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  // Also into one reused output, which holds the case before's bytes.
  Bytes reused{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  for (const auto& c : cases) {
    EXPECT_EQ(decompress_lrs(c.input), c.output) << c.name;
    // The overload writing into a caller's vector must replace its contents, not append to them:
    // reused starts with twelve 9s and then holds the previous case's output.
    decompress_lrs(c.input, reused);
    EXPECT_EQ(reused, c.output) << c.name << " (reused output)";
  }
}

TEST(DecompressLrs, RoundTripsTheTestCompressor) {
  std::mt19937 rng(7);
  for (std::size_t size : {0u, 1u, 2u, 17u, 100u, 5000u, 70000u}) {
    Bytes data(size);
    // Runs and repeats so that back-references of every length occur.
    for (std::size_t i = 0; i < size; ++i) {
      // About a quarter of the bytes are random and the rest repeat the byte three back, so the
      // compressor finds matches of many lengths.
      data[i] = (rng() % 4 == 0) ? static_cast<std::uint8_t>(rng()) : (i >= 3 ? data[i - 3] : 0);
    }
    const Bytes packed = testing::compress_lrs(data);
    EXPECT_EQ(decompress_lrs(packed), data) << size;
    if (size > 1000) {
      // Only large inputs must shrink, since small ones can grow by the size prefix and flag
      // bytes.
      EXPECT_LT(packed.size(), data.size());
    }
  }
}

TEST(DecompressLrs, HugeDeclaredSizeDoesNotReserveIt) {
  // 0xFFFFFFFF declared, a few bytes of stream: the output is what the stream
  // yields and the reservation stays near it.
  const Bytes input{0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x41, 0x01, 0x0F};
  // One literal plus a 15+2 = 17-byte copy gives 18 bytes, far below the declared size.
  const Bytes out = decompress_lrs(input);
  EXPECT_EQ(out, Bytes(18, 0x41));
  // The bound of 36 bytes is twice the output, so a reservation of the declared size would fail
  // here.
  EXPECT_LE(out.capacity(), 4u * 9);
}

}  // namespace
}  // namespace tarnvale
