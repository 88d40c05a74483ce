#include "tarnvale/dat/appearance.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnvale {
namespace {

constexpr std::size_t kGrid = kAppearanceGrid;
// Structure is measured where every picture of 8 pixels or more has it: at
// an eighth and a quarter of a side. Finer scales tell a picture
// from its own smaller copy (which lost them) more than from other pictures.
constexpr std::size_t kFirstTextureSide = kGrid / 2;
constexpr int kScales = 2;

// Roots by Newton's method from a fixed start with a fixed number of steps:
// only exact operations and + - * / on doubles, so every machine computes the
// same bits. The cube root runs three times per grid cell, so it starts
// close: x = m 2^(3q + r) with m in [0.5, 1) has the root m^(1/3) 2^(r/3) 2^q,
// and m^(1/3) is within 1.3 % of 0.5874 + 0.4126 m, from where 4 steps reach
// the last bit.
double cube_root(double x) {
  if (x <= 0) return 0;
  int exponent = 0;
  const double m = std::frexp(x, &exponent);
  const int q = (exponent >= 0 ? exponent : exponent - 2) / 3;  // rounded down
  constexpr double kRootOf2ToThe[3] = {1.0, 1.2599210498948732, 1.5874010519681994};
  double y = std::ldexp((0.5874 + 0.4126 * m) * kRootOf2ToThe[exponent - 3 * q], q);
  for (int i = 0; i < 4; ++i) y = (2 * y + x / (y * y)) / 3;
  return y;
}

// Used only for the 256 entries of the linear-light table; the argument lies
// in [0, 1], where 60 steps from 1 converge.
double fifth_root(double x) {
  if (x <= 0) return 0;
  double y = 1;
  for (int i = 0; i < 60; ++i) y = (4 * y + x / (y * y * y * y)) / 5;
  return y;
}

// sRGB byte to linear light, ((c + 0.055) / 1.055)^2.4 above the toe (x^2.4
// taken as x^2 times the fifth root of x^2), in units of 1/65535 so that the
// per-pixel sums are exact integers.
struct LinearTable {
  std::uint32_t value[256];
  LinearTable() {
    for (int c = 0; c < 256; ++c) {
      const double s = c / 255.0;
      double linear = s / 12.92;
      if (s > 0.04045) {
        const double x = (s + 0.055) / 1.055;
        linear = x * x * fifth_root(x * x);
      }
      value[c] = static_cast<std::uint32_t>(std::floor(linear * 65535 + 0.5));
    }
  }
};

const LinearTable& linear_table() {
  static const LinearTable table;
  return table;
}

struct Lab {
  double l = 0, a = 0, b = 0;
};

Lab oklab(double r, double g, double b) {
  const double l = cube_root(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = cube_root(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = cube_root(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// One cell of the grid: its colour in OKLab and how opaque it is.
struct Cell {
  Lab lab;
  double alpha = 0;
};

// The source pixels [first, last) that grid cell `cell` covers along a side
// of `size` pixels: a box when the side is larger than the grid, one pixel
// (repeated over neighbouring cells) when it is smaller.
std::pair<std::uint32_t, std::uint32_t> cell_span(std::size_t cell, std::uint32_t size) {
  const auto first = static_cast<std::uint32_t>(cell * size / kGrid);
  const auto last = static_cast<std::uint32_t>((cell + 1) * size / kGrid);
  return {first, std::max(last, first + 1)};
}

// A cell's box is read whole up to 16 pixels a side (pictures up to 256
// pixels); beyond that, every n-th row and column, so that a 4096 x 4096
// picture costs no more than a 256 x 256 one.
constexpr std::uint32_t kSamplesPerSide = 16;
std::uint32_t sample_step(std::uint32_t span) { return (span + kSamplesPerSide - 1) / kSamplesPerSide; }

// Colours averaged in linear light, weighted by alpha, so that a
// transparent pixel's colour counts for nothing. The sums are integers.
std::vector<Cell> resample(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  const LinearTable& linear = linear_table();
  std::vector<Cell> cells(kGrid * kGrid);
  for (std::size_t cy = 0; cy < kGrid; ++cy) {
    const auto [y0, y1] = cell_span(cy, height);
    const std::uint32_t y_step = sample_step(y1 - y0);
    for (std::size_t cx = 0; cx < kGrid; ++cx) {
      const auto [x0, x1] = cell_span(cx, width);
      const std::uint32_t x_step = sample_step(x1 - x0);
      std::uint64_t r = 0, g = 0, b = 0, alpha = 0, count = 0;
      for (std::uint32_t y = y0; y < y1; y += y_step) {
        const std::uint8_t* row = &rgba[std::size_t{y} * width * 4];
        for (std::uint32_t x = x0; x < x1; x += x_step) {
          const std::uint8_t* p = row + std::size_t{x} * 4;
          const std::uint32_t a = p[3];
          r += a * linear.value[p[0]];
          g += a * linear.value[p[1]];
          b += a * linear.value[p[2]];
          alpha += a;
          ++count;
        }
      }
      Cell& cell = cells[cy * kGrid + cx];
      cell.alpha = static_cast<double>(alpha) / (255.0 * static_cast<double>(count));
      if (alpha > 0) {
        const double scale = 65535.0 * static_cast<double>(alpha);
        cell.lab = oklab(static_cast<double>(r) / scale, static_cast<double>(g) / scale, static_cast<double>(b) / scale);
      }
    }
  }
  return cells;
}

// Soft binning: a value between two bin centres is shared between them.
struct Bins {
  int low;
  double high_share;
};

Bins soft_bin(double value, double first_centre, double width) {
  const double at = std::clamp((value - first_centre) / width, 0.0, 3.0);
  const int low = std::min(static_cast<int>(at), 2);
  return {low, at - low};
}

// 4 x 4 x 4 bins over L (0 to 1) and a, b (-0.2 to 0.2), each cell weighted
// by its alpha; square roots of the shares.
void colour_histogram(const std::vector<Cell>& cells, double* out) {
  double histogram[64] = {};
  double total = 0;
  for (const Cell& cell : cells) {
    const Bins l = soft_bin(cell.lab.l, 0.125, 0.25);
    const Bins a = soft_bin(cell.lab.a, -0.15, 0.1);
    const Bins b = soft_bin(cell.lab.b, -0.15, 0.1);
    for (int dl = 0; dl < 2; ++dl) {
      for (int da = 0; da < 2; ++da) {
        for (int db = 0; db < 2; ++db) {
          const double w = cell.alpha * (dl ? l.high_share : 1 - l.high_share) *
                           (da ? a.high_share : 1 - a.high_share) * (db ? b.high_share : 1 - b.high_share);
          histogram[((l.low + dl) * 4 + a.low + da) * 4 + b.low + db] += w;
        }
      }
    }
    total += cell.alpha;
  }
  for (int i = 0; i < 64; ++i) out[i] = total > 0 ? std::sqrt(histogram[i] / total) : 0;
}

// Alpha-weighted mean and deviation of L, a and b.
void colour_moments(const std::vector<Cell>& cells, double* out) {
  double sum[3] = {}, squares[3] = {}, total = 0;
  for (const Cell& cell : cells) {
    const double v[3] = {cell.lab.l, cell.lab.a, cell.lab.b};
    for (int c = 0; c < 3; ++c) {
      sum[c] += cell.alpha * v[c];
      squares[c] += cell.alpha * v[c] * v[c];
    }
    total += cell.alpha;
  }
  for (int c = 0; c < 3; ++c) {
    const double mean = total > 0 ? sum[c] / total : 0;
    const double variance = total > 0 ? std::max(0.0, squares[c] / total - mean * mean) : 0;
    out[c] = mean;
    out[3 + c] = std::sqrt(variance);
  }
}

// A square plane of lightness and the plane half its side.
using Plane = std::vector<double>;

Plane halve(const Plane& plane, std::size_t side) {
  const std::size_t half = side / 2;
  Plane out(half * half);
  for (std::size_t y = 0; y < half; ++y) {
    for (std::size_t x = 0; x < half; ++x) {
      const double* top = &plane[2 * y * side + 2 * x];
      out[y * half + x] = (top[0] + top[1] + top[side] + top[side + 1]) / 4;
    }
  }
  return out;
}

// Per scale: the energy of the band between it and the next coarser scale,
// and the mean horizontal and vertical differences (wrapping round).
void texture_energies(const std::vector<Cell>& cells, double* out) {
  Plane plane(kGrid * kGrid);
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = cells[i].lab.l * cells[i].alpha;
  std::size_t side = kGrid;
  for (; side > kFirstTextureSide; side /= 2) plane = halve(plane, side);
  for (int scale = 0; scale < kScales; ++scale, side /= 2) {
    const Plane coarser = halve(plane, side);
    double band = 0, dx = 0, dy = 0;
    for (std::size_t y = 0; y < side; ++y) {
      for (std::size_t x = 0; x < side; ++x) {
        const double v = plane[y * side + x];
        const double d = v - coarser[(y / 2) * (side / 2) + x / 2];
        band += d * d;
        dx += std::abs(plane[y * side + (x + 1) % side] - v);
        dy += std::abs(plane[((y + 1) % side) * side + x] - v);
      }
    }
    const double n = static_cast<double>(side * side);
    out[3 * scale] = std::sqrt(band / n);
    out[3 * scale + 1] = dx / n;
    out[3 * scale + 2] = dy / n;
    plane = coarser;
  }
}

void coverage(const std::vector<Cell>& cells, double* out) {
  double alpha = 0, clear = 0;
  for (const Cell& cell : cells) {
    alpha += cell.alpha;
    if (cell.alpha < 0.5) clear += 1;
  }
  out[0] = alpha / static_cast<double>(cells.size());
  out[1] = clear / static_cast<double>(cells.size());
}

// How much each block counts in the distance. Chosen on real block
// textures (the real-texture pair of bench/real-pair, labelled by
// material): the weights that make a surface's nearest look-alike share its
// material most often, among those that keep a picture's own variants
// (other sizes, other formats) nearer than any other picture. Lightness and
// spread count for more than the exact mix of colours, structure most.
constexpr double kHistogramWeight = 0.5;
constexpr double kMeanLightnessWeight = 2.0;
constexpr double kMeanHueWeight = 3.0;  // the mean a and b
constexpr double kDeviationWeight = 4.0;
constexpr double kTextureWeight = 6.0;
constexpr double kCoverageWeight = 3.0;

// Texture energies span orders of magnitude (smooth gradients to pixel
// noise); x / (x + 0.05) compresses them so that a difference among faint
// textures counts as much as one among busy ones.
double compressed(double energy) { return energy / (energy + 0.05); }

double weight_of(std::size_t i) {
  if (i < 64) return kHistogramWeight;
  if (i == 64) return kMeanLightnessWeight;
  if (i < 67) return kMeanHueWeight;
  if (i < 70) return kDeviationWeight;
  if (i < 76) return kTextureWeight;
  return kCoverageWeight;
}

}  // namespace

AppearanceDescriptor describe_appearance(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                         std::uint32_t height) {
  AppearanceDescriptor descriptor{};
  if (width == 0 || height == 0 || rgba.size() / 4 / width < height) return descriptor;
  const std::vector<Cell> cells = resample(rgba, width, height);
  double values[kAppearanceLength] = {};
  colour_histogram(cells, values);
  colour_moments(cells, values + 64);
  texture_energies(cells, values + 70);
  for (std::size_t i = 70; i < 76; ++i) values[i] = compressed(values[i]);
  coverage(cells, values + 76);
  for (std::size_t i = 0; i < kAppearanceLength; ++i) descriptor[i] = static_cast<float>(weight_of(i) * values[i]);
  return descriptor;
}

float appearance_distance(const AppearanceDescriptor& a, const AppearanceDescriptor& b) {
  float sum = 0;
  for (std::size_t i = 0; i < kAppearanceLength; ++i) {
    const float d = a[i] - b[i];
    sum += d * d;
  }
  return std::sqrt(sum);
}

}  // namespace tarnvale
