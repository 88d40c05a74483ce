/*
 * Checks how the math types read themselves from a ByteCursor: the order of their fields,
 * bit-exact float copying, and the error chain and cursor position left behind when the input is
 * cut short. Inputs are built with ByteWriter, through floats or by hand, and shortened with
 * first. For each type, expect_short_reads tries several cut lengths and compares the failure
 * text, the frame messages (innermost field first) and where the cursor stopped.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "byte_writer.hpp"
#include "frame_messages.hpp"
#include "tarnvale/common/math.hpp"
#include "tarnvale/dat/graphics.hpp"
#include "tarnvale/dat/landblock.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ByteWriter;
using testing::frame_messages;
using Frames = std::vector<std::string>;

// Packs each value as a 32-bit float in order, so n values give 4n bytes and each float's position
// in the list matches its expected field.
Bytes floats(std::initializer_list<float> values) {
  ByteWriter w;
  for (float v : values) w.f32(v);
  return w.take();
}

// Takes the bytes by value and resizes them to n; every caller passes n no larger than the input,
// so this only cuts.
Bytes first(Bytes bytes, std::size_t n) {
  bytes.resize(n);
  return bytes;
}

// Twelve floats read as a quaternion, a plane and a sphere back to back show that w comes before
// x, y and z, and that each reader takes exactly 16 bytes: 3 × 16 = 48.
TEST(Math, ReadsFieldsInFileOrderWithWFirst) {
  const Bytes bytes = floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  ByteCursor c(bytes);
  const auto q = *Quaternion::read(c);
  EXPECT_EQ((std::array{q.w, q.x, q.y, q.z}), (std::array{1.0f, 2.0f, 3.0f, 4.0f}));
  const auto plane = *Plane::read(c);
  EXPECT_EQ((std::array{plane.normal.x, plane.normal.y, plane.normal.z, plane.d}), (std::array{5.0f, 6.0f, 7.0f, 8.0f}));
  const auto s = *Sphere::read(c);
  EXPECT_EQ((std::array{s.center.x, s.center.y, s.center.z, s.radius}), (std::array{9.0f, 10.0f, 11.0f, 12.0f}));
  EXPECT_EQ(c.position(), 48u);
}

TEST(Math, IdentityQuaternionFromItsBytes) {
  // The test expects the first four bytes to read as w = 1.0f and the twelve zero bytes as x, y
  // and z = 0, which pins w to the front of the record.
  const Bytes bytes{0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ByteCursor c(bytes);
  const auto q = *Quaternion::read(c);
  EXPECT_EQ(q.w, 1.0f);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.y, 0.0f);
  EXPECT_EQ(q.z, 0.0f);
}

TEST(Math, NanPayloadsAndNegativeZeroSurvive) {
  // NaN and negative zero are compared by bit pattern through bit_cast, since == is false for
  // every NaN and treats -0.0f as equal to 0.0f.
  const std::uint32_t nan_bits = 0x7FC01234;
  ByteWriter w;
  w.u32(nan_bits).f32(-0.0f).f32(-1.5f);
  const Bytes bytes = w.take();
  ByteCursor c(bytes);
  const auto v = *Vector3::read(c);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(v.x), nan_bits);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(v.y), 0x80000000u);
  EXPECT_EQ(v.z, -1.5f);
}

// One truncation: a label printed on failure, how many bytes are left, and the expected frame
// messages, innermost first.
struct ShortCase {
  const char* what;
  std::size_t available;
  Frames frames;
};

// The input is all zeros, so only its length matters. ASSERT_FALSE returns from this helper, so
// the first read that succeeds ends the remaining cases. The expected position assumes every field
// is 4 bytes and whole fields are consumed before the failing one: with 11 of 12 bytes of a
// Vector3, the cursor stops at 8 and z fails.
template <class T>
void expect_short_reads(std::size_t full_size, const std::vector<ShortCase>& cases) {
  const Bytes bytes(full_size, 0);
  for (const auto& c : cases) {
    const Bytes cut = first(bytes, c.available);
    ByteCursor cursor(cut);
    auto result = T::read(cursor);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().failure(), "failed to fill whole buffer") << c.what;
    EXPECT_EQ(frame_messages(result.error()), c.frames) << c.what;
    EXPECT_EQ(cursor.position(), c.available - c.available % 4) << c.what;
  }
}

// With 5 bytes of a Plane, normal.x fits but normal.y is 3 bytes short, so the chain names
// Vector3's y and then Plane's normal.
TEST(Math, ShortReadsNameTheFieldInnermostFirst) {
  expect_short_reads<Vector3>(12, {{"vector3 z", 11, {"While parsing field 'z' in Vector3"}},
                                   {"vector3 x", 0, {"While parsing field 'x' in Vector3"}}});
  expect_short_reads<Plane>(16, {{"plane d", 12, {"While parsing field 'd' in Plane"}},
                                 {"plane normal.y", 5,
                                  {"While parsing field 'y' in Vector3", "While parsing field 'normal' in Plane"}}});
  expect_short_reads<Sphere>(16, {{"sphere radius", 14, {"While parsing field 'radius' in Sphere"}},
                                  {"sphere center.z", 8,
                                   {"While parsing field 'z' in Vector3", "While parsing field 'center' in Sphere"}}});
  expect_short_reads<Quaternion>(16, {{"quaternion w", 3, {"While parsing field 'w' in Quaternion"}},
                                      {"quaternion z", 12, {"While parsing field 'z' in Quaternion"}}});
  // Origin takes bytes 0–12 and the quaternion follows as w, x, y, z. At 12 + 8 bytes, w and x fit
  // and y fails; at 12 + 12 bytes, z fails.
  expect_short_reads<Frame>(28, {{"frame orientation.y", 12 + 8,
                                  {"While parsing field 'y' in Quaternion", "While parsing field 'orientation' in Frame"}},
                                 {"frame orientation.z", 12 + 12,
                                  {"While parsing field 'z' in Quaternion", "While parsing field 'orientation' in Frame"}},
                                 {"frame origin.x", 2,
                                  {"While parsing field 'x' in Vector3", "While parsing field 'origin' in Frame"}}});
  // landblock::Frame also names itself "Frame" in its messages; with 16 bytes, w fills 12–16 and x
  // fails.
  expect_short_reads<landblock::Frame>(
      28, {{"landblock frame orientation.x", 16,
            {"While parsing field 'x' in Quaternion", "While parsing field 'orientation' in Frame"}}});
}

// The eighth float, 99, is never read: the cursor stops at 7 × 4 = 28. Origin z is the third
// float, orientation w the fourth and orientation z the seventh.
TEST(Math, FrameIsTwentyEightBytesWithoutPadding) {
  const Bytes bytes = floats({1, 2, 3, 4, 5, 6, 7, 99});
  ByteCursor c(bytes);
  const auto f = *Frame::read(c);
  EXPECT_EQ(c.position(), 28u);
  EXPECT_EQ(f.origin.z, 3.0f);
  EXPECT_EQ(f.orientation.w, 4.0f);
  EXPECT_EQ(f.orientation.z, 7.0f);
}

}  // namespace
}  // namespace tarnvale
