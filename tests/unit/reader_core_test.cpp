/*
 * Tests ByteCursor's little-endian reads and bounds, RecordReader's per-field error frames,
 * ReadError's block and one-line renderings, and read_list with an oversized count. read_pair and
 * read_outer nest two records, so a truncated input makes a failure wrapped in two frames,
 * innermost first, each with the source location of the read that failed. Failed reads must leave
 * the cursor where it was, so a caller can retry or report the position.
 */
#include <gtest/gtest.h>

#include "tarnvale/common/error_text.hpp"
#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {
namespace {

// On the wire, a is 4 bytes and b is 2 bytes, 6 bytes in all.
struct Pair {
  std::uint32_t a = 0;
  std::uint16_t b = 0;
};

// Each TRY returns the error at once; the RecordReader named "Pair" adds a frame naming the field
// that failed.
ReadResult<Pair> read_pair(ByteCursor& cursor) {
  RecordReader r(cursor, "Pair");
  Pair p;
  p.a = TRY(r.u32("a"));
  p.b = TRY(r.u16("b"));
  return p;
}

// field() runs the nested reader and, if it fails, adds an 'inner' frame above the ones the nested
// reader added.
ReadResult<Pair> read_outer(ByteCursor& cursor) {
  RecordReader r(cursor, "Outer");
  return r.field("inner", read_pair);
}

TEST(ByteCursor, ReadsLittleEndianAndAdvances) {
  // Read in order: u32 0x04030201, int16 from 0xFFFF = -1, then float bytes 00 00 80 3F = 1.0f, 10
  // bytes in all.
  const std::vector<std::uint8_t> bytes{0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F};
  ByteCursor c(bytes);
  EXPECT_EQ(*c.read<std::uint32_t>(), 0x04030201u);
  EXPECT_EQ(*c.read<std::int16_t>(), -1);
  EXPECT_EQ(*c.read<float>(), 1.0f);
  EXPECT_EQ(c.position(), 10u);
  EXPECT_EQ(c.remaining(), 0u);
}

TEST(ByteCursor, ShortReadsFailWithTheirOwnMessagesAndKeepThePosition) {
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  ByteCursor c(bytes);
  // Three bytes cannot fill a u32; this fixed-size read has its own message, different from
  // read_bytes below.
  auto number = c.read<std::uint32_t>();
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error().text(), "failed to fill whole buffer");
  EXPECT_EQ(c.position(), 0u);
  auto run = c.read_bytes(4);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error().text(), "not enough bytes in reader");
  EXPECT_EQ(c.position(), 0u);
  // Because both failures left the position at 0, all three bytes can still be read afterwards.
  EXPECT_EQ(*c.read_bytes(3), bytes);
}

TEST(ByteCursor, BoundedCapacityNeverExceedsTheRemainingBytes) {
  const std::vector<std::uint8_t> bytes(40);
  ByteCursor c(bytes);
  // The capacity is the smaller of the count and remaining / element size: 40 / 4 = 10 caps the
  // huge count, while 3 stays 3.
  EXPECT_EQ(c.bounded_capacity(0xFFFFFFFFu, 4), 10u);
  EXPECT_EQ(c.bounded_capacity(3, 4), 3u);
  c.advance_unchecked(100);  // past the end: nothing remains, nothing is reserved
  EXPECT_EQ(c.remaining(), 0u);
  EXPECT_EQ(c.bounded_capacity(5, 1), 0u);
}

TEST(RecordReader, FramesAreInnermostFirstWithTheFieldSourceLines) {
  // a = 1 takes four bytes and only one byte is left for the 2-byte b, so the read fails inside
  // Pair.
  const std::vector<std::uint8_t> bytes{1, 0, 0, 0, 7};
  ByteCursor c(bytes);
  auto result = read_outer(c);
  ASSERT_FALSE(result);
  const auto& frames = result.error().frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].message, "While parsing field 'b' in Pair");
  EXPECT_EQ(frames[1].message, "While parsing field 'inner' in Outer");
  // Locations come from the reading calls in this file; the two frames come from different lines
  // (read_pair's u16 and read_outer's field).
  EXPECT_STREQ(frames[0].location.file_name(), __FILE__);
  EXPECT_NE(frames[0].location.line(), frames[1].location.line());
  EXPECT_EQ(result.error().failure(), "failed to fill whole buffer");
}

TEST(ReadError, RendersFramesAsABacktraceBlock) {
  const std::vector<std::uint8_t> bytes{1, 0, 0, 0, 7};
  ByteCursor c(bytes);
  const std::string text = read_outer(c).error().text();
  // The block starts with this banner and ends with the plain rule below.
  const std::string banner = "\n ╺━━━━━━━━━━━━━━━━━━━━┅ Backtrace ┅━━━━━━━━━━━━━━━━━━━━╸\n\n";
  ASSERT_TRUE(text.starts_with(banner)) << text;
  const std::string rule = "\n ╺━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━╸\n";
  EXPECT_TRUE(text.ends_with(rule)) << text;
  // Entry 0 holds the failure and the innermost frame, entry 1 the next frame.
  const auto entry0 = text.find(" 0: Error: failed to fill whole buffer");
  const auto inner = text.find("While parsing field 'b' in Pair");
  const auto entry1 = text.find(" 1: While parsing field 'inner' in Outer");
  ASSERT_NE(entry0, std::string::npos);
  ASSERT_NE(inner, std::string::npos);
  ASSERT_NE(entry1, std::string::npos);
  EXPECT_LT(entry0, inner);
  EXPECT_LT(inner, entry1);
  EXPECT_NE(text.find(std::string("     at ") + __FILE__ + ":"), std::string::npos);
}

TEST(ReadError, WithoutFramesPrintsTheBareFailure) {
  // With no frames, text() is just the message, and the given byte position 24 is kept.
  EXPECT_EQ(ReadError::custom("count -1 out of range of usize", 24).text(), "count -1 out of range of usize");
  EXPECT_EQ(ReadError::custom("x", 24).position(), 24u);
}

TEST(ReadError, OneLineJoinsTheFailureAndFrameMessages) {
  const std::vector<std::uint8_t> bytes{1, 0, 0, 0, 7};
  ByteCursor c(bytes);
  ReadError e = read_outer(c).error();
  // one_line puts the failure first, then the frames innermost first, joined by ": ".
  EXPECT_EQ(e.one_line(), "failed to fill whole buffer: While parsing field 'b' in Pair: While parsing field 'inner' in Outer");
  // Another underlying failure keeps the frames; a rewind failure follows them.
  e.replace_failure(ReadError::io("Is a directory")).set_rewind_failure("Bad file descriptor");
  EXPECT_EQ(e.kind(), ReadError::Kind::Io);
  EXPECT_EQ(e.one_line(), "Is a directory: While parsing field 'b' in Pair: While parsing field 'inner' in Outer: "
                          "While rewinding after a failure: Bad file descriptor");
  EXPECT_EQ(ReadError::not_enough_bytes().one_line(), "not enough bytes in reader");
  // As part of a message: full with the block, on one line without it.
  const ErrorText text("Binary read error: ", e);
  EXPECT_EQ(text.full(), "Binary read error: " + e.text());
  EXPECT_EQ(text.one_line(), "Binary read error: " + e.one_line());
}

TEST(ReadList, HugeCountWithFewBytesFailsWithoutReservingTheCount) {
  // Two u32 values are present and the count claims 0xFFFFFFFF; reading must stop with end of
  // data, and the same bytes with count 2 give {1, 2}.
  const std::vector<std::uint8_t> bytes{1, 0, 0, 0, 2, 0, 0, 0};
  ByteCursor c(bytes);
  auto list = read_list(c, 0xFFFFFFFFu, 4, read_num<std::uint32_t>);
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().text(), "failed to fill whole buffer");
  ByteCursor again(bytes);
  EXPECT_EQ(*read_list(again, 2, 4, read_num<std::uint32_t>), (std::vector<std::uint32_t>{1, 2}));
}

}  // namespace
}  // namespace tarnvale
