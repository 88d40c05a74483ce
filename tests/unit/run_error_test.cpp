/*
 * Tests render_run_error's layout (an "Error:" headline, then a "Caused by:" list indented four
 * spaces, numbered only when there are several causes) and parse_hex's accepted inputs and failure
 * messages. Failures from parse_hex carry a "parse hex" context above the cause.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tarnvale/tools/parse_hex.hpp"
#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::tools {
namespace {

TEST(RunError, PrintedForms) {
  // A RunError with no context prints as one line with no "Caused by" section.
  EXPECT_EQ(render_run_error(RunError("surface neither solid_color nor textured")),
            "Error: surface neither solid_color nor textured\n");
  // A single cause is indented four spaces and is not numbered.
  EXPECT_EQ(render_run_error(with_context("get_file 0x0000ABCD", DatError(DatError::NotFound{0xABCD}))),
            "Error: get_file 0x0000ABCD\n\nCaused by:\n    File ID 0000ABCD not found in provider\n");
  // A DatError wrapping an IoError adds two causes, so they are numbered 0 and 1.
  const RunError chained = with_context("get_file 0x00000001", tarnvale::DatError{tarnvale::IoError::unexpected_eof()});
  EXPECT_EQ(render_run_error(chained),
            "Error: get_file 0x00000001\n\nCaused by:\n"
            "    0: IO error: failed to fill whole buffer\n"
            "    1: failed to fill whole buffer\n");
}

TEST(RunError, MultiLineCausesAreIndented) {
  // Every line of a multi-line cause gets the four-space indent.
  EXPECT_EQ(render_run_error(RunError("two\nlines").context("outer")),
            "Error: outer\n\nCaused by:\n    two\n    lines\n");
  // Continuation lines of a numbered cause line up under the text after "1: ", seven spaces in.
  EXPECT_EQ(render_run_error(RunError("c\nd").context("b").context("a")),
            "Error: a\n\nCaused by:\n    0: b\n    1: c\n       d\n");
}

TEST(RunError, TenCausesAlignTheirNumbersRight) {
  RunError e("m10");
  // Contexts are added from m9 down to m0, so m0 is the headline and m1 through m10 become causes
  // 0 through 9.
  for (int i = 9; i >= 0; --i) e = std::move(e).context(fmt::format("m{}", i));
  const std::string text = render_run_error(e);
  EXPECT_NE(text.find("\n    0: m1\n"), std::string::npos);
  EXPECT_NE(text.find("\n    9: m10\n"), std::string::npos);
}

struct HexCase {
  std::string text;
  std::optional<std::uint32_t> value;
  std::string cause;
};

TEST(ParseHex, PrefixesDigitsAndMessages) {
  // Going by these cases: an optional 0x or 0X prefix, one leading '+' and leading zeros are
  // accepted; a value over eight significant digits reports overflow, even before a trailing
  // invalid character.
  const std::vector<HexCase> cases = {
      {"12a", 0x12A, ""},
      {"0x12A", 0x12A, ""},
      {"0X12a", 0x12A, ""},
      {"0x0x1F", 0x1F, ""},
      {"0x0X1F", 0x1F, ""},
      {"+1f", 0x1F, ""},
      {"000000010", 0x10, ""},
      {"FFFFFFFF", 0xFFFFFFFF, ""},
      {"0x1A9B4", 0x1A9B4, ""},
      {"0x", std::nullopt, "cannot parse integer from empty string"},
      {"", std::nullopt, "cannot parse integer from empty string"},
      {"0X0x1F", std::nullopt, "invalid digit found in string"},
      {"-5", std::nullopt, "invalid digit found in string"},
      {"+", std::nullopt, "invalid digit found in string"},
      {"++1", std::nullopt, "invalid digit found in string"},
      {" 1", std::nullopt, "invalid digit found in string"},
      {"123456789", std::nullopt, "number too large to fit in target type"},
      {"100000000", std::nullopt, "number too large to fit in target type"},
      {"123456789z", std::nullopt, "number too large to fit in target type"},
  };
  for (const auto& c : cases) {
    const auto result = parse_hex(c.text);
    if (c.value) {
      ASSERT_TRUE(result) << c.text;
      EXPECT_EQ(*result, *c.value) << c.text;
    } else {
      ASSERT_FALSE(result) << c.text;
      // Each failure gives exactly two messages: the "parse hex" context and the cause.
      EXPECT_EQ(result.error().messages(), (std::vector<std::string>{"parse hex", c.cause})) << c.text;
    }
  }
}

}  // namespace
}  // namespace tarnvale::tools
