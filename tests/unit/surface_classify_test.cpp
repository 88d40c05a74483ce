/*
 * Checks compute_stats and classify. compute_stats reduces an RGBA byte buffer of width by height
 * pixels to per-channel mean and spread, luminance and its variance, and the hue and saturation of
 * the mean colour; classify maps such statistics plus flag bits to a SurfaceCategory.
 * reference_stats repeats the computation in plain double arithmetic, and exact equality against
 * it guards any faster path. Empty, short and overflowing sizes are expected to give default
 * statistics, and alpha is expected to have no effect. The classify tables build SurfaceStats by
 * hand through stats(), so rule limits are probed directly rather than through pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tarnvale/dat/surface_classify.hpp"

namespace tarnvale {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Flattens pixels into bytes in r, g, b, a order, four per pixel.
std::vector<std::uint8_t> image(std::initializer_list<Rgba> pixels) {
  std::vector<std::uint8_t> bytes;
  for (const Rgba& p : pixels) bytes.insert(bytes.end(), p.begin(), p.end());
  return bytes;
}

std::vector<std::uint8_t> random_image(std::size_t pixel_count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bytes(pixel_count * 4);
  // Every byte is random, alpha included, so the alpha test can later overwrite those bytes.
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

// The statistics computed the plain way, pixel by pixel, straight from the
// definition: guards the tabulated fast path against any change of result.
SurfaceStats reference_stats(const std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t h) {
  // size_t{w} widens before the multiply, so the pixel count cannot wrap in 32 bits.
  const std::size_t n = std::size_t{w} * h;
  double sr = 0, sg = 0, sb = 0, sl = 0, sl2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = px[4 * i] / 255.0, g = px[4 * i + 1] / 255.0, b = px[4 * i + 2] / 255.0;
    // The brackets fix the order of the sums. For white, 0.299 + 0.587 is taken first, then 0.114
    // is added. Bit-for-bit equality depends on this order.
    const double l = (0.299 * r + 0.587 * g) + 0.114 * b;
    sr += r, sg += g, sb += b, sl += l, sl2 += l * l;
  }
  const double cnt = static_cast<double>(n);
  const double mr = sr / cnt, mg = sg / cnt, mb = sb / cnt, ml = sl / cnt;
  // E[L^2] - E[L]^2 can come out slightly below zero by rounding. It is clamped to 0, as
  // NegativeVarianceFromRoundingBecomesExactlyZero expects.
  double var = sl2 / cnt - ml * ml;
  if (var < 0) var = 0;
  // The second pass measures channel spread around the means from the first pass, dividing by n,
  // not n - 1.
  double dr = 0, dg = 0, db = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double r = px[4 * i] / 255.0 - mr, g = px[4 * i + 1] / 255.0 - mg, b = px[4 * i + 2] / 255.0 - mb;
    dr += r * r, dg += g * g, db += b * b;
  }
  SurfaceStats s;
  s.mean_rgb = {float(mr), float(mg), float(mb)};
  s.std_rgb = {float(std::sqrt(dr / cnt)), float(std::sqrt(dg / cnt)), float(std::sqrt(db / cnt))};
  s.luminance = float(ml);
  s.luminance_variance = float(var);
  // Hue and saturation are taken from the float means, not the double sums.
  const float R = s.mean_rgb[0], G = s.mean_rgb[1], B = s.mean_rgb[2];
  const float mx = std::max({R, G, B}), delta = mx - std::min({R, G, B});
  // The float machine epsilon. A mean colour whose maximum or range does not exceed it leaves hue
  // and saturation at their defaults, which SinglePixels expects to be 0.
  const float eps = 1.1920929e-7f;
  if (mx > eps && delta > eps) {
    // Red is tested first, then green, so ties go to red over green over blue. For magenta (1, 0,
    // 1), (0 - 1) / 1 = -1, fmod keeps -1, times 60 gives -60, and adding 360 gives 300.
    float hh = mx == R ? std::fmod((G - B) / delta, 6.0f) : mx == G ? (B - R) / delta + 2.0f : (R - G) / delta + 4.0f;
    hh *= 60.0f;
    s.dominant_hue = hh < 0 ? hh + 360.0f : hh;
    s.saturation = delta / mx;
  }
  return s;
}

TEST(SurfaceStats, MatchesThePlainComputationBitForBit) {
  struct Case {
    std::uint32_t w, h, seed;
  };
  for (const Case c : {Case{1, 1, 1}, Case{7, 3, 2}, Case{64, 64, 3}, Case{257, 5, 4}}) {
    const auto px = random_image(std::size_t{c.w} * c.h, c.seed);
    // SurfaceStats are compared for exact equality, so any difference in rounding fails.
    EXPECT_EQ(compute_stats(px, c.w, c.h), reference_stats(px, c.w, c.h)) << c.w << "x" << c.h;
  }
  // Nearly uniform images stress the rounding of the sums.
  std::vector<std::uint8_t> greyish(4 * 1000, 200);
  // Steps of 28 bytes land on byte 0 of every 7th pixel, so 143 of the 1000 pixels have red 201;
  // every other byte, alpha included, is 200.
  for (std::size_t i = 0; i < greyish.size(); i += 28) greyish[i] = 201;
  EXPECT_EQ(compute_stats(greyish, 40, 25), reference_stats(greyish, 40, 25));
}

TEST(SurfaceStats, SinglePixels) {
  // White has zero range (max minus min), so hue and saturation keep their defaults.
  const SurfaceStats white = compute_stats(image({{255, 255, 255, 255}}), 1, 1);
  EXPECT_EQ(white.mean_rgb, (std::array{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(white.std_rgb, (std::array{0.0f, 0.0f, 0.0f}));
  EXPECT_FLOAT_EQ(white.luminance, 1.0f);
  EXPECT_EQ(white.luminance_variance, 0.0f);
  EXPECT_EQ(white.dominant_hue, 0.0f);
  EXPECT_EQ(white.saturation, 0.0f);

  const SurfaceStats grey = compute_stats(image({{128, 128, 128, 255}}), 1, 1);
  // The mean is 128 / 255 computed in double and rounded once to float.
  EXPECT_EQ(grey.mean_rgb[1], static_cast<float>(128 / 255.0));
  // The weights sum to 1, so a grey pixel's luminance equals its channel value, about 0.502 here
  // and 0.251 for 64.
  EXPECT_NEAR(grey.luminance, 0.502f, 1e-3f);
  EXPECT_EQ(grey.saturation, 0.0f);
  EXPECT_NEAR(compute_stats(image({{64, 64, 64, 255}}), 1, 1).luminance, 0.251f, 1e-3f);

  const SurfaceStats red = compute_stats(image({{255, 0, 0, 255}}), 1, 1);
  EXPECT_EQ(red.dominant_hue, 0.0f);
  EXPECT_EQ(red.saturation, 1.0f);
  // (0.299 * 1 + 0.587 * 0) + 0.114 * 0 is exactly 0.299 in double, and it rounds to the same
  // float.
  EXPECT_EQ(red.luminance, static_cast<float>(0.299));

  // For blue the maximum is B: (R - G) / delta + 4 = 4, times 60 is 240. For green, (B - R) /
  // delta + 2 = 2 gives 120.
  EXPECT_EQ(compute_stats(image({{0, 0, 255, 255}}), 1, 1).dominant_hue, 240.0f);
  EXPECT_EQ(compute_stats(image({{0, 255, 0, 255}}), 1, 1).dominant_hue, 120.0f);
  // Red and green tie for the maximum: the red formula applies.
  EXPECT_EQ(compute_stats(image({{255, 255, 0, 255}}), 1, 1).dominant_hue, 60.0f);
  // (G - B) / delta negative: the remainder keeps its sign and 360 is added.
  EXPECT_EQ(compute_stats(image({{255, 0, 255, 255}}), 1, 1).dominant_hue, 300.0f);
  // Green and blue tie: the green formula applies.
  EXPECT_EQ(compute_stats(image({{0, 255, 255, 255}}), 1, 1).dominant_hue, 180.0f);
  // A mean colour below the epsilon counts as black.
  EXPECT_EQ(compute_stats(image({{0, 0, 0, 255}}), 1, 1), SurfaceStats{});
}

TEST(SurfaceStats, EmptyShortAndLongInputs) {
  const auto two = image({{10, 20, 30, 40}, {50, 60, 70, 80}});
  // A zero width or height gives default statistics even with bytes present.
  EXPECT_EQ(compute_stats(two, 0, 2), SurfaceStats{});
  EXPECT_EQ(compute_stats(two, 2, 0), SurfaceStats{});
  EXPECT_EQ(compute_stats({}, 0, 0), SurfaceStats{});
  EXPECT_EQ(compute_stats(std::span(two).first(7), 2, 1), SurfaceStats{});  // one byte short
  // 3 by 1 needs 12 bytes, but the buffer holds 8.
  EXPECT_EQ(compute_stats(two, 3, 1), SurfaceStats{});
  // Sizes whose byte count overflows 64 bits are short inputs too, not a wrap-around.
  EXPECT_EQ(compute_stats(two, 0xFFFFFFFFu, 0xFFFFFFFFu), SurfaceStats{});
  // Default statistics with no flags fall through every rule to Generic.
  EXPECT_EQ(classify(SurfaceStats{}, 0), SurfaceCategory::Generic);

  // Only the first width * height pixels count.
  EXPECT_EQ(compute_stats(two, 1, 1), compute_stats(image({{10, 20, 30, 99}}), 1, 1));
  EXPECT_NE(compute_stats(two, 1, 1), compute_stats(two, 2, 1));
}

TEST(SurfaceStats, AlphaHasNoInfluence) {
  auto px = random_image(300, 9);
  // Alpha bytes sit at offsets 3, 7, 11 and so on.
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 0;
  const SurfaceStats transparent = compute_stats(px, 20, 15);
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  EXPECT_EQ(compute_stats(px, 20, 15), transparent);
}

TEST(SurfaceStats, NegativeVarianceFromRoundingBecomesExactlyZero) {
  // Seven pixels of (11, 11, 11): E[L^2] - E[L]^2 comes out at about -1e-18 in double.
  std::vector<std::uint8_t> px(7 * 4, 11);
  // The vector starts with every byte at 11, then only the alpha bytes are raised to 255.
  for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  const float variance = compute_stats(px, 7, 1).luminance_variance;
  EXPECT_EQ(variance, 0.0f);
  // -0.0f compares equal to 0.0f, so signbit is what shows that the clamp yields positive zero.
  EXPECT_FALSE(std::signbit(variance));
}

TEST(SurfaceStats, MeanOfAnExactFraction) {
  // One red byte of 255 among 32 pixels: the red sum is exactly 1, the mean exactly 1/32.
  std::vector<std::uint8_t> px(32 * 4, 0);
  // Byte 0 is the red of the first pixel. 255 / 255 is exactly 1, and 1 / 32 is a power of two, so
  // the mean is exact in float. With G = B = 0 the hue is 0 and the saturation is 1 / 1 = 1.
  px[0] = 255;
  const SurfaceStats s = compute_stats(px, 8, 4);
  EXPECT_EQ(s.mean_rgb[0], 0.03125f);
  EXPECT_EQ(s.dominant_hue, 0.0f);
  EXPECT_EQ(s.saturation, 1.0f);
}

TEST(SurfaceCategory, NamesAndValues) {
  // The names are listed in enumerator order: the cast on the loop's index assumes Stone is 0 and
  // the 13 values run consecutively to Generic.
  const std::array<const char*, 13> names = {"Stone", "Wood",  "Metal", "Sand",  "Lava", "Water",  "Foliage",
                                             "Cloth", "Dirt",  "Snow",  "Brick", "Tile", "Generic"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(category_name(static_cast<SurfaceCategory>(i)), names[i]);
  }
}

// One-pixel images go through compute_stats and then classify. 0x50 is 0x40 together with 0x10,
// and the presence of 0x10 turns red back to Generic. 0xFFFFFFAB sets many bits but not 0x4, 0x10
// or 0x40.
TEST(Classify, ImagesFromPixels) {
  struct Case {
    Rgba pixel;
    std::uint32_t flags;
    SurfaceCategory expected;
  };
  const Case cases[] = {
      {{255, 255, 255, 255}, 0, SurfaceCategory::Snow},   {{128, 128, 128, 255}, 0, SurfaceCategory::Metal},
      {{64, 64, 64, 255}, 0, SurfaceCategory::Stone},     {{255, 0, 0, 255}, 0, SurfaceCategory::Generic},
      {{255, 0, 0, 255}, 0x40, SurfaceCategory::Lava},    {{255, 0, 0, 255}, 0x50, SurfaceCategory::Generic},
      {{0, 0, 255, 255}, 0x10, SurfaceCategory::Water},   {{0, 0, 255, 255}, 0, SurfaceCategory::Generic},
      {{128, 128, 128, 255}, 0xFFFFFFAB, SurfaceCategory::Metal},  // bits other than 0x4, 0x10, 0x40 do nothing
  };
  for (const Case& c : cases) {
    const SurfaceStats s = compute_stats(image({c.pixel}), 1, 1);
    // Names are compared instead of enum values so that a failure prints readable categories.
    EXPECT_EQ(category_name(classify(s, c.flags)), category_name(c.expected))
        << int(c.pixel[0]) << "," << int(c.pixel[1]) << "," << int(c.pixel[2]) << " flags " << c.flags;
  }
}

// The next representable float on either side of x. 1000 only gives the direction, being beyond
// every value tested.
float above(float x) { return std::nextafter(x, 1000.0f); }
float below(float x) { return std::nextafter(x, -1000.0f); }

struct Means {
  float r, g, b;
};
// Fields in order: luminance, luminance variance, dominant hue, saturation, as stats() assigns
// them.
struct Shape {
  float l, v, h, s;
};

// Builds statistics directly, std_rgb left at its default, so classify is tested apart from
// compute_stats.
SurfaceStats stats(Means m, Shape sh) {
  SurfaceStats s;
  s.mean_rgb = {m.r, m.g, m.b};
  s.luminance = sh.l;
  s.luminance_variance = sh.v;
  s.dominant_hue = sh.h;
  s.saturation = sh.s;
  return s;
}

// Each rule at its limits: the value on the limit and the next float across
// it, so that a threshold taken in double, a product formed in double or a
// comparison in the wrong direction shows up.
TEST(Classify, RuleBoundaries) {
  using enum SurfaceCategory;
  // what labels each case in the failure output.
  struct Case {
    const char* what;
    SurfaceStats stats;
    std::uint32_t flags;
    SurfaceCategory expected;
  };
  // Each base shape, paired with its means, yields its named category in the first case of its
  // group. The cases after it move one field onto a limit and then one float past it.
  const Shape lava{0.3f, 0.01f, 0.0f, 0.8f};
  const Shape water{0.3f, 0.01f, 200.0f, 0.8f};
  // Saturation 0.2 lies between the clip-map limit of 0.15 and the plain green limit of 0.3. So it
  // is Foliage with 0x4 and Generic without it.
  const Shape clip{0.4f, 0.01f, 120.0f, 0.2f};
  const Shape snow{0.9f, 0.01f, 0.0f, 0.05f};
  // The sand cases accept variance below 0.06, luminance from 0.55, saturation from 0.2 to 0.5 and
  // hue from 30 to 60, all limits inclusive except variance.
  const Shape sand{0.6f, 0.03f, 40.0f, 0.3f};
  const Means sand_rgb{0.6f, 0.5f, 0.4f};
  const Shape wood7{0.3f, 0.2f, 20.0f, 0.7f};
  // R = 0.7 exceeds both 1.4 * 0.3 and 1.4 * 0.2. The "R on 1.4 G" case raises G to 0.5, so that
  // 1.4 * G equals R and the strict comparison fails.
  const Means red_rgb{0.7f, 0.3f, 0.2f};
  // The earthy cases give Wood below luminance 0.35, Dirt from 0.35 up to just under 0.55, and
  // Generic at 0.55 itself.
  const Shape earthy{0.3f, 0.1f, 30.0f, 0.4f};
  const Means earthy_rgb{0.5f, 0.4f, 0.3f};
  // Metal and stone cases keep grey means and vary only the shape, so these rules depend on
  // luminance, variance and saturation.
  const Means grey{0.5f, 0.5f, 0.5f};
  // When one rule just fails, a later rule can take the case. Snow on L 0.78 or V 0.02 becomes
  // Metal, sand just below L 0.55 becomes Dirt, and sand below S 0.2 or earthy below S 0.1 becomes
  // Stone. Reordering the rules changes these results.
  const Case cases[] = {
      {"lava", stats({0.5f, 0.1f, 0.1f}, lava), 0x40, Lava},
      {"lava needs luminous", stats({0.5f, 0.1f, 0.1f}, lava), 0, Generic},
      {"lava blocked by translucent", stats({0.5f, 0.1f, 0.1f}, lava), 0x50, Generic},
      {"lava R on 0.4", stats({0.4f, 0.1f, 0.1f}, lava), 0x40, Generic},
      {"lava R above 0.4", stats({above(0.4f), 0.1f, 0.1f}, lava), 0x40, Lava},
      {"lava R on 1.2 G", stats({0.6f, 0.5f, 0.1f}, lava), 0x40, Generic},
      {"lava R above 1.2 G", stats({above(0.6f), 0.5f, 0.1f}, lava), 0x40, Lava},
      {"lava R on 1.5 B", stats({0.6f, 0.1f, 0.4f}, lava), 0x40, Generic},
      {"lava R above 1.5 B", stats({above(0.6f), 0.1f, 0.4f}, lava), 0x40, Lava},
      {"lava V on 0.05", stats({0.5f, 0.1f, 0.1f}, {0.3f, 0.05f, 0.0f, 0.8f}), 0x40, Generic},
      {"lava V below 0.05", stats({0.5f, 0.1f, 0.1f}, {0.3f, below(0.05f), 0.0f, 0.8f}), 0x40, Lava},

      {"water", stats({0.1f, 0.15f, 0.5f}, water), 0x10, Water},
      {"water needs translucent", stats({0.1f, 0.15f, 0.5f}, water), 0, Generic},
      {"water B on 0.2", stats({0.1f, 0.15f, 0.2f}, water), 0x10, Generic},
      {"water B above 0.2", stats({0.1f, 0.15f, above(0.2f)}, water), 0x10, Water},
      {"water B equal to G", stats({0.1f, 0.5f, 0.5f}, water), 0x10, Generic},
      {"water B equal to R", stats({0.5f, 0.1f, 0.5f}, water), 0x10, Generic},

      {"clip-map foliage", stats({0.3f, 0.5f, 0.3f}, clip), 0x4, Foliage},
      {"clip-map foliage S on 0.15", stats({0.3f, 0.5f, 0.3f}, {0.4f, 0.01f, 120.0f, 0.15f}), 0x4, Stone},
      {"clip-map foliage S above 0.15", stats({0.3f, 0.5f, 0.3f}, {0.4f, 0.01f, 120.0f, above(0.15f)}), 0x4, Foliage},
      {"clip-map foliage needs the flag", stats({0.3f, 0.5f, 0.3f}, clip), 0, Generic},
      {"green foliage S on 0.3", stats({0.3f, 0.5f, 0.3f}, {0.4f, 0.01f, 120.0f, 0.3f}), 0, Generic},
      {"green foliage S above 0.3", stats({0.3f, 0.5f, 0.3f}, {0.4f, 0.01f, 120.0f, above(0.3f)}), 0, Foliage},
      {"green foliage G equal to B", stats({0.3f, 0.5f, 0.5f}, {0.4f, 0.01f, 120.0f, 0.4f}), 0, Generic},

      {"snow", stats({0.9f, 0.9f, 0.9f}, snow), 0, Snow},
      {"snow S on 0.12", stats({0.9f, 0.9f, 0.9f}, {0.9f, 0.01f, 0.0f, 0.12f}), 0, Generic},
      {"snow S below 0.12", stats({0.9f, 0.9f, 0.9f}, {0.9f, 0.01f, 0.0f, below(0.12f)}), 0, Snow},
      {"snow L on 0.78", stats({0.9f, 0.9f, 0.9f}, {0.78f, 0.01f, 0.0f, 0.05f}), 0, Metal},
      {"snow L above 0.78", stats({0.9f, 0.9f, 0.9f}, {above(0.78f), 0.01f, 0.0f, 0.05f}), 0, Snow},
      {"snow V on 0.02", stats({0.9f, 0.9f, 0.9f}, {0.9f, 0.02f, 0.0f, 0.05f}), 0, Metal},
      {"snow V below 0.02", stats({0.9f, 0.9f, 0.9f}, {0.9f, below(0.02f), 0.0f, 0.05f}), 0, Snow},

      {"sand", stats(sand_rgb, sand), 0, Sand},
      {"sand V on 0.06", stats(sand_rgb, {0.6f, 0.06f, 40.0f, 0.3f}), 0, Generic},
      {"sand V below 0.06", stats(sand_rgb, {0.6f, below(0.06f), 40.0f, 0.3f}), 0, Sand},
      {"sand L on 0.55", stats(sand_rgb, {0.55f, 0.03f, 40.0f, 0.3f}), 0, Sand},
      {"sand L below 0.55", stats(sand_rgb, {below(0.55f), 0.03f, 40.0f, 0.3f}), 0, Dirt},
      {"sand S on 0.2", stats(sand_rgb, {0.6f, 0.03f, 40.0f, 0.2f}), 0, Sand},
      {"sand S below 0.2", stats(sand_rgb, {0.6f, 0.03f, 40.0f, below(0.2f)}), 0, Stone},
      {"sand S on 0.5", stats(sand_rgb, {0.6f, 0.03f, 40.0f, 0.5f}), 0, Sand},
      {"sand S above 0.5", stats(sand_rgb, {0.6f, 0.03f, 40.0f, above(0.5f)}), 0, Generic},
      {"sand H on 30", stats(sand_rgb, {0.6f, 0.03f, 30.0f, 0.3f}), 0, Sand},
      {"sand H below 30", stats(sand_rgb, {0.6f, 0.03f, below(30.0f), 0.3f}), 0, Generic},
      {"sand H on 60", stats(sand_rgb, {0.6f, 0.03f, 60.0f, 0.3f}), 0, Sand},
      {"sand H above 60", stats(sand_rgb, {0.6f, 0.03f, above(60.0f), 0.3f}), 0, Generic},

      {"red wood", stats(red_rgb, wood7), 0, Wood},
      {"red L on 0.35", stats(red_rgb, {0.35f, 0.2f, 20.0f, 0.7f}), 0, Dirt},
      {"red L below 0.35", stats(red_rgb, {below(0.35f), 0.2f, 20.0f, 0.7f}), 0, Wood},
      {"red H on 5", stats(red_rgb, {0.3f, 0.2f, 5.0f, 0.7f}), 0, Wood},
      {"red H below 5", stats(red_rgb, {0.3f, 0.2f, below(5.0f), 0.7f}), 0, Generic},
      {"red H on 50", stats(red_rgb, {0.3f, 0.2f, 50.0f, 0.7f}), 0, Wood},
      {"red H above 50", stats(red_rgb, {0.3f, 0.2f, above(50.0f), 0.7f}), 0, Generic},
      {"red R on 1.4 G", stats({0.7f, 0.5f, 0.2f}, wood7), 0, Generic},
      {"red R above 1.4 G", stats({above(0.7f), 0.5f, 0.2f}, wood7), 0, Wood},
      {"red R on 1.4 B", stats({0.7f, 0.2f, 0.5f}, wood7), 0, Generic},
      {"red R above 1.4 B", stats({above(0.7f), 0.2f, 0.5f}, wood7), 0, Wood},
      {"bright red beats the earthy rule", stats(red_rgb, {0.6f, 0.05f, 20.0f, 0.5f}), 0, Dirt},

      {"earthy wood", stats(earthy_rgb, earthy), 0, Wood},
      {"earthy L on 0.35", stats(earthy_rgb, {0.35f, 0.1f, 30.0f, 0.4f}), 0, Dirt},
      {"earthy L below 0.55", stats(earthy_rgb, {below(0.55f), 0.1f, 30.0f, 0.4f}), 0, Dirt},
      {"earthy L on 0.55 decides nothing", stats(earthy_rgb, {0.55f, 0.1f, 30.0f, 0.4f}), 0, Generic},
      {"earthy H on 15", stats(earthy_rgb, {0.3f, 0.1f, 15.0f, 0.4f}), 0, Wood},
      {"earthy H below 15", stats(earthy_rgb, {0.3f, 0.1f, below(15.0f), 0.4f}), 0, Generic},
      {"earthy H on 55", stats(earthy_rgb, {0.3f, 0.1f, 55.0f, 0.4f}), 0, Wood},
      {"earthy H above 55", stats(earthy_rgb, {0.3f, 0.1f, above(55.0f), 0.4f}), 0, Generic},
      {"earthy V on 0.13", stats(earthy_rgb, {0.3f, 0.13f, 30.0f, 0.4f}), 0, Generic},
      {"earthy V below 0.13", stats(earthy_rgb, {0.3f, below(0.13f), 30.0f, 0.4f}), 0, Wood},
      {"earthy S on 0.1", stats(earthy_rgb, {0.3f, 0.1f, 30.0f, 0.1f}), 0, Wood},
      {"earthy S below 0.1", stats(earthy_rgb, {0.3f, 0.1f, 30.0f, below(0.1f)}), 0, Stone},
      {"earthy S on 0.65", stats(earthy_rgb, {0.3f, 0.1f, 30.0f, 0.65f}), 0, Wood},
      {"earthy S above 0.65", stats(earthy_rgb, {0.3f, 0.1f, 30.0f, above(0.65f)}), 0, Generic},

      {"metal", stats(grey, {0.5f, 0.01f, 0.0f, 0.05f}), 0, Metal},
      {"metal L on 0.45", stats(grey, {0.45f, 0.01f, 0.0f, 0.05f}), 0, Stone},
      {"metal L above 0.45", stats(grey, {above(0.45f), 0.01f, 0.0f, 0.05f}), 0, Metal},
      {"metal V on 0.025", stats(grey, {0.5f, 0.025f, 0.0f, 0.05f}), 0, Stone},
      {"metal V below 0.025", stats(grey, {0.5f, below(0.025f), 0.0f, 0.05f}), 0, Metal},
      {"metal S on 0.12", stats(grey, {0.5f, 0.01f, 0.0f, 0.12f}), 0, Stone},
      {"metal S below 0.12", stats(grey, {0.5f, 0.01f, 0.0f, below(0.12f)}), 0, Metal},

      {"stone L on 0.1", stats(grey, {0.1f, 0.01f, 0.0f, 0.15f}), 0, Stone},
      {"stone L below 0.1", stats(grey, {below(0.1f), 0.01f, 0.0f, 0.15f}), 0, Generic},
      {"stone L on 0.65", stats(grey, {0.65f, 0.01f, 0.0f, 0.15f}), 0, Stone},
      {"stone L above 0.65", stats(grey, {above(0.65f), 0.01f, 0.0f, 0.15f}), 0, Generic},
      {"stone S on 0.2", stats(grey, {0.3f, 0.01f, 0.0f, 0.2f}), 0, Generic},
      {"stone S below 0.2", stats(grey, {0.3f, 0.01f, 0.0f, below(0.2f)}), 0, Stone},

      {"rough stone", stats(grey, {0.5f, 0.1f, 0.0f, 0.2f}), 0, Stone},
      {"rough stone V on 0.025", stats(grey, {0.5f, 0.025f, 0.0f, 0.2f}), 0, Stone},
      {"rough stone V below 0.025", stats(grey, {0.5f, below(0.025f), 0.0f, 0.2f}), 0, Generic},
      {"rough stone S on 0.25", stats(grey, {0.5f, 0.1f, 0.0f, 0.25f}), 0, Generic},
      {"rough stone S below 0.25", stats(grey, {0.5f, 0.1f, 0.0f, below(0.25f)}), 0, Stone},
      {"rough stone L on 0.1", stats(grey, {0.1f, 0.1f, 0.0f, 0.2f}), 0, Stone},
      {"rough stone L below 0.1", stats(grey, {below(0.1f), 0.1f, 0.0f, 0.2f}), 0, Generic},
  };
  // c.what names the failing case, since the categories alone do not identify it.
  for (const Case& c : cases) {
    EXPECT_EQ(category_name(classify(c.stats, c.flags)), category_name(c.expected)) << c.what;
  }
}

}  // namespace
}  // namespace tarnvale
