// The appearance descriptor: a picture's variants (another size, another
// stored format) lie nearer to it than any other picture of a set drawn like
// the materials of real textures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <squish.h>

#include "tarnvale/dat/appearance.hpp"
#include "tarnvale/dat/file_type/dxt.hpp"

namespace tarnvale {
namespace {

// RGBA bytes, four per pixel, row by row. The name only labels failure messages.
struct Picture {
  std::string name;
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Smooth value noise in [0, 1) on a lattice of `cells` a side, tiling.
double value_noise(double x, double y, int cells, std::uint32_t seed) {
  const auto lattice = [&](int i, int j) {
    // Coordinates are wrapped into [0, cells) before hashing, e.g. i = -1 with cells 4 gives 3, so
    // the noise tiles. The hash is then mixed by the shifts and the multiply below.
    std::uint32_t h = static_cast<std::uint32_t>((i % cells + cells) % cells) * 73856093u ^
                      static_cast<std::uint32_t>((j % cells + cells) % cells) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 16 bits divided by 65536 give a value in [0, 1).
    return (h & 0xFFFF) / 65536.0;
  };
  const double fx = x * cells, fy = y * cells;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  // Smoothstep 3t² - 2t³ eases the blend between lattice points, e.g. t 0.25 gives 0.15625 and t
  // 0.5 gives 0.5.
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double top = lattice(ix, iy) * (1 - sx) + lattice(ix + 1, iy) * sx;
  const double bottom = lattice(ix, iy + 1) * (1 - sx) + lattice(ix + 1, iy + 1) * sx;
  // This is a bilinear mix of four corners whose weights sum to 1, so the result stays in [0, 1).
  return top * (1 - sy) + bottom * sy;
}

using Shader = std::function<void(double x, double y, double* rgba)>;

Picture draw(std::string name, std::uint32_t side, const Shader& shader) {
  Picture picture{std::move(name), side, side, std::vector<std::uint8_t>(std::size_t{side} * side * 4)};
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      double c[4] = {0, 0, 0, 1};
      // Samples at pixel centres, so coordinates lie strictly inside (0, 1). Alpha defaults to 1,
      // so a picture is opaque unless the shader writes c[3].
      shader((x + 0.5) / side, (y + 0.5) / side, c);
      for (int k = 0; k < 4; ++k) {
        picture.rgba[(std::size_t{y} * side + x) * 4 + k] =
            static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0, 1.0) * 255));
      }
    }
  }
  return picture;
}

double fractal(double x, double y, std::uint32_t seed) {
  // The weights 0.5, 0.3 and 0.2 sum to 1, so three octaves of 4, 8 and 16 cells with separate
  // seeds stay in [0, 1).
  return 0.5 * value_noise(x, y, 4, seed) + 0.3 * value_noise(x, y, 8, seed + 1) + 0.2 * value_noise(x, y, 16, seed + 2);
}

// Materials as real textures show them: grainy grey stone, cobbles, wood
// grain, leaves with holes, sand, rippled water, lava, snow, brick, moss.
std::vector<Picture> materials(std::uint32_t side) {
  return {
      draw("stone", side, [](double x, double y, double* c) {
        const double v = 0.35 + 0.3 * fractal(x, y, 1);
        c[0] = v; c[1] = v; c[2] = v * 1.02;
      }),
      draw("cobble", side, [](double x, double y, double* c) {
        const double cell = value_noise(x, y, 6, 7);
        // The period of sin(37.7 x) is about 0.167, giving about six rows and columns of darker
        // seams where the product of the sines nears zero.
        const double edge = std::abs(std::sin(x * 37.7) * std::sin(y * 37.7)) < 0.15 ? 0.5 : 1.0;
        const double v = (0.3 + 0.25 * cell) * edge;
        c[0] = v; c[1] = v * 0.97; c[2] = v * 0.93;
      }),
      draw("wood", side, [](double x, double y, double* c) {
        const double ring = 0.5 + 0.5 * std::sin(60 * x + 6 * value_noise(x, y, 4, 3));
        c[0] = 0.45 + 0.2 * ring; c[1] = 0.3 + 0.12 * ring; c[2] = 0.15 + 0.05 * ring;
      }),
      draw("leaves", side, [](double x, double y, double* c) {
        const double v = fractal(x, y, 11);
        // Alpha is either 0 or 1, so the pixels at or below 0.45 become holes.
        c[0] = 0.1 + 0.15 * v; c[1] = 0.35 + 0.35 * v; c[2] = 0.08; c[3] = v > 0.45 ? 1 : 0;
      }),
      draw("sand", side, [](double x, double y, double* c) {
        // Sand varies by at most 0.05, so it is nearly a flat colour.
        const double v = 0.05 * value_noise(x, y, 32, 5);
        c[0] = 0.85 + v; c[1] = 0.75 + v; c[2] = 0.5 + v;
      }),
      draw("water", side, [](double x, double y, double* c) {
        const double v = 0.5 + 0.5 * std::sin(25 * y + 4 * value_noise(x, y, 4, 9));
        c[0] = 0.1 + 0.05 * v; c[1] = 0.25 + 0.15 * v; c[2] = 0.6 + 0.2 * v;
      }),
      draw("lava", side, [](double x, double y, double* c) {
        const double v = fractal(x, y, 21);
        c[0] = 0.6 + 0.4 * v; c[1] = 0.1 + 0.5 * v * v; c[2] = 0.02;
      }),
      draw("snow", side, [](double x, double y, double* c) {
        const double v = 0.9 + 0.08 * value_noise(x, y, 16, 13);
        c[0] = v; c[1] = v; c[2] = std::min(1.0, v + 0.04);
      }),
      draw("brick", side, [](double x, double y, double* c) {
        const double row = std::floor(y * 8);
        const double bx = x * 4 + (static_cast<int>(row) % 2) * 0.5;
        // Eight rows of four bricks, with odd rows shifted half a brick. Mortar is the first 12%
        // of each row or the first 6% of each brick.
        const bool mortar = y * 8 - row < 0.12 || bx - std::floor(bx) < 0.06;
        const double v = value_noise(x, y, 16, 17);
        if (mortar) { c[0] = c[1] = c[2] = 0.7; } else { c[0] = 0.55 + 0.1 * v; c[1] = 0.22; c[2] = 0.15; }
      }),
      draw("moss", side, [](double x, double y, double* c) {
        const double v = fractal(x, y, 31);
        c[0] = 0.3 + 0.1 * v; c[1] = 0.4 + 0.2 * v; c[2] = 0.2;
      }),
  };
}

Picture half_size(const Picture& p) {
  Picture half{p.name, p.width / 2, p.height / 2, {}};
  half.rgba.resize(std::size_t{half.width} * half.height * 4);
  for (std::uint32_t y = 0; y < half.height; ++y) {
    for (std::uint32_t x = 0; x < half.width; ++x) {
      for (int k = 0; k < 4; ++k) {
        const auto at = [&](std::uint32_t sx, std::uint32_t sy) { return p.rgba[(std::size_t{sy} * p.width + sx) * 4 + k]; };
        // This is a 2 x 2 box average rounded to nearest, e.g. 10, 11, 11, 11 sum to 43, and (43 +
        // 2) / 4 = 11. An odd last row or column is dropped, which never happens for the even
        // sides used here.
        const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
        half.rgba[(std::size_t{y} * half.width + x) * 4 + k] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
  return half;
}

// Encoded by libsquish at its best, decoded by the library's own decoder.
Picture through_dxt1(const Picture& p) {
  // The buffer is sized by libsquish for DXT1, and iterative cluster fit is its most thorough
  // colour search.
  std::vector<std::uint8_t> blocks(static_cast<std::size_t>(squish::GetStorageRequirements(
      static_cast<int>(p.width), static_cast<int>(p.height), squish::kDxt1)));
  squish::CompressImage(p.rgba.data(), static_cast<int>(p.width), static_cast<int>(p.height), blocks.data(),
                        squish::kDxt1 | squish::kColourIterativeClusterFit);
  // Decoding goes through this project's decompress_dxt1, so the variant carries both the
  // encoder's loss and this decoder's output.
  return {p.name, p.width, p.height, decompress_dxt1(blocks, p.width, p.height)};
}

AppearanceDescriptor describe(const Picture& p) { return describe_appearance(p.rgba, p.width, p.height); }

TEST(Appearance, IdenticalPicturesAreAtDistanceZero) {
  for (const Picture& p : materials(32)) {
    const Picture copy = p;
    // Exact equality holds only if describing the same bytes is deterministic and equal
    // descriptors measure exactly zero apart.
    EXPECT_EQ(appearance_distance(describe(p), describe(copy)), 0.0f) << p.name;
  }
}

TEST(Appearance, EmptyOrShortImagesGiveZeros) {
  const AppearanceDescriptor zeros{};
  EXPECT_EQ(describe_appearance({}, 0, 0), zeros);
  const std::vector<std::uint8_t> short_buffer(4 * 15, 200);
  // Sixteen pixels need 64 bytes but the buffer holds 60, one pixel short, and this must give
  // zeros too.
  EXPECT_EQ(describe_appearance(short_buffer, 4, 4), zeros);
}

// Each variant must be nearer to its own original than to every other
// material, at the sizes real archives use (16 pixels a side is common).
TEST(Appearance, VariantsAreNearerToTheirOriginalThanToAnyOtherPicture) {
  struct Variant {
    const char* what;
    std::function<Picture(const Picture&)> make;
  };
  const std::vector<Variant> variants = {{"half size", half_size}, {"DXT1", through_dxt1}};
  // At side 16 the half-size variant is only 8 pixels a side.
  for (std::uint32_t side : {16u, 64u, 256u}) {
    const std::vector<Picture> originals = materials(side);
    std::vector<AppearanceDescriptor> described;
    for (const Picture& p : originals) described.push_back(describe(p));
    for (const Variant& variant : variants) {
      for (std::size_t i = 0; i < originals.size(); ++i) {
        const AppearanceDescriptor v = describe(variant.make(originals[i]));
        const float own = appearance_distance(v, described[i]);
        for (std::size_t j = 0; j < originals.size(); ++j) {
          if (j == i) continue;
          // Ten materials, nine rivals each, two variants and three sizes make 540 comparisons,
          // and each must hold strictly.
          EXPECT_LT(own, appearance_distance(v, described[j]))
              << originals[i].name << " at " << side << " as " << variant.what << " is nearer to " << originals[j].name;
        }
      }
    }
  }
}

TEST(Appearance, ColourAndTextureBothTellPicturesApart) {
  // Same colours, other structure: fine noise against broad blotches.
  const Picture fine = draw("fine", 64, [](double x, double y, double* c) { c[0] = c[1] = c[2] = value_noise(x, y, 32, 1) > 0.5 ? 0.7 : 0.3; });
  const Picture broad = draw("broad", 64, [](double x, double y, double* c) { c[0] = c[1] = c[2] = value_noise(x, y, 2, 1) > 0.5 ? 0.7 : 0.3; });
  // Same structure, other colour.
  const Picture red = draw("red", 64, [](double x, double y, double* c) { c[0] = value_noise(x, y, 32, 1) > 0.5 ? 0.7 : 0.3; });
  EXPECT_GT(appearance_distance(describe(fine), describe(broad)), 0.05f);
  EXPECT_GT(appearance_distance(describe(fine), describe(red)), 0.05f);
}

}  // namespace
}  // namespace tarnvale
