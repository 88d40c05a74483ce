/*
 * Tests print_report's text for decoded surfaces and the rules in suggest_override. Whole reports
 * are compared against full expected texts, partly shared constants from expected_reports.hpp;
 * line_starting picks single lines where only one field matters. The suggest_override table builds
 * SurfaceStats with the stats helper and probes each rule one float step on each side of its
 * limits, using above and below. Each case also checks that the suggested category, when there is
 * one, is the first word of the text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "expected_reports.hpp"
#include "report.hpp"
#include "tarnvale/dat/surface_assessment.hpp"

namespace surface_dump {
namespace {

using tarnvale::DecodedSurface;

using tarnvale::SurfaceCategory;
using tarnvale::SurfaceStats;

// Unlike the image helper in the preview tests, solid and surface_type are given explicitly here.
DecodedSurface surface(std::vector<std::uint8_t> pixels, std::uint32_t w, std::uint32_t h, bool solid,
                       std::uint32_t surface_type) {
  return DecodedSurface{std::move(pixels), w, h, solid, surface_type};
}

// Returns the full report text for one surface.
std::string report(std::uint32_t did, const DecodedSurface& s) {
  std::ostringstream out;
  print_report(out, did, s);
  return out.str();
}

using tarnvale::testing::kSolidGreyReport;
// References to shared text, so these tests and others compare against the same expected strings.
const std::string& kLegend = tarnvale::testing::kReportLegend;
const std::string& kNone = tarnvale::testing::kNoSuggestion;

// The expected texts below were worked out apart from this code, with a
// separate single-precision model of the statistics and rules.
TEST(Report, SolidGrey) {
  // A single mid-grey opaque pixel must produce the shared solid-grey report exactly.
  EXPECT_EQ(report(0x08000001, surface({0x80, 0x80, 0x80, 0xFF}, 1, 1, true, 0x1)), kSolidGreyReport);
}

TEST(Report, TexturedImage) {
  // Alpha values 0, 128 and 255 vary, but the mean is unweighted: red sums to 1255, 1255 / 8 =
  // 156.875, / 255 = 0.6152.
  const std::vector<std::uint8_t> px = {200, 120, 60, 255, 180, 100, 50, 0,   90,  60,  30,  255, 220, 140, 70, 128,
                                        10,  20,  30, 255, 255, 255, 255, 255, 140, 90, 40, 255, 160, 110, 55, 255};
  EXPECT_EQ(report(0x0800ABCD, surface(px, 4, 2, false, 0x10004)),
            "Surface DID:       0x0800ABCD\n"
            "Category (heuristic): Dirt\n"
            "Solid:             false\n"
            "Dimensions:        4x2\n"
            "surface_type:      0x10004\n" +
                kLegend +
                "--- SurfaceStats ---\n"
                "Mean RGB:          (0.6152, 0.4387, 0.2892)\n"
                "Std dev:           (0.2853, 0.2522, 0.2736)\n"
                "Luminance:         0.4744\n"
                "Variance (lum):    0.064541\n"
                "Dominant hue:      27.5\xC2\xB0\n"
                "Saturation:        0.5299\n"
                "--- Suggested override ---\n" +
                kNone + "\n");
}

TEST(Report, ExactTieRoundsToEven) {
  // 32 pixels whose red bytes sum to 255: mean red is exactly 0.03125.
  std::vector<std::uint8_t> px(32 * 4, 0);
  // One red byte of 255 among 32 pixels: mean 1/32 and population std dev sqrt(1/32 - 1/1024) =
  // sqrt(31/1024) = 0.1740.
  px[0] = 255;
  // Flag 0x10 with a pure red hue (0.0°) and saturation 1.0 fits the translucent-red Cloth
  // suggestion.
  EXPECT_EQ(report(0x12A, surface(px, 8, 4, false, 0x10)),
            "Surface DID:       0x0000012A\n"
            "Category (heuristic): Generic\n"
            "Solid:             false\n"
            "Dimensions:        8x4\n"
            "surface_type:      0x10\n" +
                kLegend +
                "--- SurfaceStats ---\n"
                "Mean RGB:          (0.0312, 0.0000, 0.0000)\n"
                "Std dev:           (0.1740, 0.0000, 0.0000)\n"
                "Luminance:         0.0093\n"
                "Variance (lum):    0.002706\n"
                "Dominant hue:      0.0\xC2\xB0\n"
                "Saturation:        1.0000\n"
                "--- Suggested override ---\n"
                "Cloth (translucent + saturated red, no heuristic rule fires)\n");
}

// Picks single lines out of a report, for cases where the rest is covered above.
std::string line_starting(const std::string& text, const std::string& label) {
  // Searching for "\n" + label matches only at the start of a line after the first; a missing
  // label returns a placeholder so the EXPECT shows it instead of throwing.
  const auto at = text.find("\n" + label);
  if (at == std::string::npos) return "<no line " + label + ">";
  // The line runs from just after the newline to the next newline; on the last line find returns
  // npos and substr clamps to the end.
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(Report, ShapeAndFlagWordLines) {
  // The shape lines print the decoded size whatever the pixels hold.
  const std::string text = report(0xFFFFFFFF, surface({}, 4096, 2048, false, 0xFFFFFFFF));
  EXPECT_EQ(text.substr(0, text.find('\n')), "Surface DID:       0xFFFFFFFF");
  EXPECT_EQ(line_starting(text, "Dimensions"), "Dimensions:        4096x2048");
  // surface_type prints as lowercase hex without padding, unlike the DID's eight uppercase digits:
  // 0 gives 0x0 and 16 gives 0x10.
  EXPECT_EQ(line_starting(text, "surface_type"), "surface_type:      0xffffffff");
  EXPECT_EQ(line_starting(report(0, surface({1, 2, 3, 4}, 1, 1, true, 0)), "surface_type"), "surface_type:      0x0");
  EXPECT_EQ(line_starting(report(0, surface({1, 2, 3, 4}, 1, 1, true, 16)), "surface_type"), "surface_type:      0x10");
}

TEST(Report, SingleWhitePixelSuggestsGeneric) {
  // A solid white pixel is categorised as Snow with zero deviation, which triggers the near-white
  // Generic suggestion.
  const std::string text = report(1, surface({255, 255, 255, 255}, 1, 1, true, 0));
  EXPECT_EQ(line_starting(text, "Category"), "Category (heuristic): Snow");
  EXPECT_EQ(line_starting(text, "Std dev"), "Std dev:           (0.0000, 0.0000, 0.0000)");
  // rfind("---\n") + 4 skips past the last section header, leaving only the suggestion line.
  EXPECT_EQ(text.substr(text.rfind("---\n") + 4),
            "Generic (uniform light grey, no contextual snow signal \xE2\x80\x94 Snow rule fires on any near-white "
            "smooth surface)\n");
}

// nextafter gives the nearest float one step away, so limits can be tested exactly one step past
// each bound.
float above(float x) { return std::nextafter(x, 1000.0f); }
float below(float x) { return std::nextafter(x, -1000.0f); }

// Sets luminance, variance, hue, saturation and the same std dev on all three channels; other
// fields keep their defaults.
SurfaceStats stats(float l, float v, float h, float s, float std_dev = 0.0f) {
  SurfaceStats st;
  st.std_rgb = {std_dev, std_dev, std_dev};
  st.luminance = l;
  st.luminance_variance = v;
  st.dominant_hue = h;
  st.saturation = s;
  return st;
}

TEST(SuggestOverride, CasesInOrderAtTheirLimits) {
  const std::string a = "Stone (gray-zone: sat \xE2\x88\x88 [0.20,0.30], close to Stone-rough's 0.25 cap)";
  const std::string b = "Dirt (gray-zone: hue \xE2\x88\x88 [50,65], just outside Rule 8's 15-55 band)";
  const std::string c = "Cloth (translucent + saturated red, no heuristic rule fires)";
  const std::string d =
      "Generic (uniform light grey, no contextual snow signal \xE2\x80\x94 Snow rule fires on any near-white smooth "
      "surface)";
  // e is the "no suggestion" text that cases expect when no rule fires.
  const std::string& e = kNone;
  using enum SurfaceCategory;
  struct Case {
    const char* what;
    SurfaceCategory category;
    std::uint32_t flags;
    SurfaceStats stats;
    const std::string& expected;
  };
  // Near-white smooth stats with only the blue deviation at 0.02; the two copies below move the
  // 0.02 to green or to red.
  SurfaceStats snow_one_rough = stats(0.9f, 0.01f, 0.0f, 0.05f, 0.01f);
  snow_one_rough.std_rgb[2] = 0.02f;
  SurfaceStats snow_green_rough = snow_one_rough;
  snow_green_rough.std_rgb = {0.01f, 0.02f, 0.01f};
  SurfaceStats snow_red_rough = snow_one_rough;
  snow_red_rough.std_rgb = {0.02f, 0.01f, 0.01f};
  // Read from the cases: A needs Generic with S in [0.2, 0.3], L >= 0.1 and V < 0.08; B needs
  // Generic with H in [50, 65], L < 0.55 and S in [0.15, 0.45]; C needs Generic, bit 0x10 set and
  // 0x40 clear, H < 20 or > 340, and S > 0.7; D needs Snow with every channel's deviation below
  // 0.02; A is tried before B.
  const Case cases[] = {
      {"A", Generic, 0, stats(0.3f, 0.05f, 0.0f, 0.25f), a},
      {"A misses on V 0.08", Generic, 0, stats(0.3f, 0.08f, 0.0f, 0.25f), e},
      {"A with V just below 0.08", Generic, 0, stats(0.3f, below(0.08f), 0.0f, 0.25f), a},
      {"A with S on 0.2", Generic, 0, stats(0.3f, 0.05f, 0.0f, 0.2f), a},
      {"A with S below 0.2", Generic, 0, stats(0.3f, 0.05f, 0.0f, below(0.2f)), e},
      {"A with S on 0.3", Generic, 0, stats(0.3f, 0.05f, 0.0f, 0.3f), a},
      {"A with S above 0.3", Generic, 0, stats(0.3f, 0.05f, 0.0f, above(0.3f)), e},
      {"A with L on 0.1", Generic, 0, stats(0.1f, 0.05f, 0.0f, 0.25f), a},
      {"A with L below 0.1", Generic, 0, stats(below(0.1f), 0.05f, 0.0f, 0.25f), e},
      {"A before B", Generic, 0, stats(0.3f, 0.05f, 57.0f, 0.25f), a},
      {"A only for Generic", Stone, 0, stats(0.3f, 0.05f, 0.0f, 0.25f), e},

      {"B", Generic, 0, stats(0.4f, 0.1f, 57.0f, 0.35f), b},
      {"B with H on 50", Generic, 0, stats(0.4f, 0.1f, 50.0f, 0.35f), b},
      {"B with H below 50", Generic, 0, stats(0.4f, 0.1f, below(50.0f), 0.35f), e},
      {"B with H on 65", Generic, 0, stats(0.4f, 0.1f, 65.0f, 0.35f), b},
      {"B with H above 65", Generic, 0, stats(0.4f, 0.1f, above(65.0f), 0.35f), e},
      {"B with L on 0.55", Generic, 0, stats(0.55f, 0.1f, 57.0f, 0.35f), e},
      {"B with L below 0.55", Generic, 0, stats(below(0.55f), 0.1f, 57.0f, 0.35f), b},
      {"B with S on 0.15", Generic, 0, stats(0.4f, 0.1f, 57.0f, 0.15f), b},
      {"B with S below 0.15", Generic, 0, stats(0.4f, 0.1f, 57.0f, below(0.15f)), e},
      {"B with S on 0.45", Generic, 0, stats(0.4f, 0.1f, 57.0f, 0.45f), b},
      {"B with S above 0.45", Generic, 0, stats(0.4f, 0.1f, 57.0f, above(0.45f)), e},
      {"S 0.35, H 57, L 0.6 fits none", Generic, 0, stats(0.6f, 0.1f, 57.0f, 0.35f), e},
      {"B only for Generic", Dirt, 0, stats(0.4f, 0.1f, 57.0f, 0.35f), e},

      {"C", Generic, 0x10, stats(0.3f, 0.1f, 10.0f, 0.8f), c},
      {"C needs Translucent", Generic, 0, stats(0.3f, 0.1f, 10.0f, 0.8f), e},
      {"C needs Luminous clear", Generic, 0x50, stats(0.3f, 0.1f, 10.0f, 0.8f), e},
      {"C ignores other bits", Generic, 0xFFFFFFBF, stats(0.3f, 0.1f, 10.0f, 0.8f), c},
      {"C with H on 20", Generic, 0x10, stats(0.3f, 0.1f, 20.0f, 0.8f), e},
      {"C with H below 20", Generic, 0x10, stats(0.3f, 0.1f, below(20.0f), 0.8f), c},
      {"C with H on 340", Generic, 0x10, stats(0.3f, 0.1f, 340.0f, 0.8f), e},
      {"C with H above 340", Generic, 0x10, stats(0.3f, 0.1f, above(340.0f), 0.8f), c},
      {"C with S on 0.7", Generic, 0x10, stats(0.3f, 0.1f, 10.0f, 0.7f), e},
      {"C with S above 0.7", Generic, 0x10, stats(0.3f, 0.1f, 10.0f, above(0.7f)), c},
      {"C only for Generic", Lava, 0x10, stats(0.3f, 0.1f, 10.0f, 0.8f), e},

      {"D", Snow, 0, stats(0.9f, 0.01f, 0.0f, 0.05f, below(0.02f)), d},
      {"D misses on red deviation 0.02", Snow, 0, snow_red_rough, e},
      {"D misses on green deviation 0.02", Snow, 0, snow_green_rough, e},
      {"D misses on blue deviation 0.02", Snow, 0, snow_one_rough, e},
      {"D only for Snow", Metal, 0, stats(0.9f, 0.01f, 0.0f, 0.05f), e},
      {"Snow never gets A", Snow, 0, stats(0.3f, 0.05f, 0.0f, 0.25f, 0.5f), e},
  };
  // Each case reports its label on failure so a broken limit is easy to find.
  for (const Case& k : cases) {
    const auto suggestion = tarnvale::suggest_override(k.category, k.flags, k.stats);
    EXPECT_EQ(suggestion.text, k.expected) << k.what;
    // The suggested category is the word the text starts with; none for the "none" line.
    const std::string named = suggestion.category ? std::string(tarnvale::category_name(*suggestion.category)) + " (" : "(none";
    EXPECT_TRUE(suggestion.text.starts_with(named)) << k.what;
  }
}

}  // namespace
}  // namespace surface_dump
