#include "tarnvale/workbench/survey/thumbnail.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "tarnvale/workbench/output/hex_id.hpp"

namespace tarnvale::workbench {

namespace {

// The source range [first, last) that output index i of n covers, of a
// source of length m: every source index falls in exactly one range.
std::pair<std::uint64_t, std::uint64_t> span_of(std::uint32_t i, std::uint32_t n, std::uint32_t m) {
  return {std::uint64_t{i} * m / n, std::uint64_t{i + 1} * m / n};
}

// (sum + count / 2) / count in integers, through a double division: several
// times cheaper than a 64-bit integer one, and exact here. Both operands are
// integers far below 2^53, and a quotient of integers below 2^32 that is not
// whole lies at least 2^-32 below the next integer, a gap far wider than the
// division's rounding error at values up to 255.
std::uint8_t rounded_ratio(std::uint64_t sum, std::uint64_t count) {
  return static_cast<std::uint8_t>(static_cast<double>(sum + count / 2) / static_cast<double>(count));
}

// Adds a row's channel values to per-column sums: one long loop over bytes
// that the compiler vectorises, whatever the ratio of the boxes.
void add_row(const std::uint8_t* row, std::span<std::uint32_t> columns) {
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i] += row[i];
}

// The colours of a partly transparent box, weighted by alpha.
std::array<std::uint64_t, 3> weighted_sums(const DecodedSurface& surface, std::uint64_t x0, std::uint64_t x1,
                                           std::uint64_t y0, std::uint64_t y1) {
  std::array<std::uint64_t, 3> weighted{};
  for (std::uint64_t y = y0; y < y1; ++y) {
    const std::uint8_t* row = surface.pixels.data() + y * surface.width * 4;
    for (const std::uint8_t* p = row + x0 * 4; p < row + x1 * 4; p += 4) {
      for (int c = 0; c < 3; ++c) weighted[c] += std::uint64_t{p[c]} * p[3];
    }
  }
  return weighted;
}

}  // namespace

std::string thumbnail_file_name(std::uint32_t did) { return hex_id(did) + ".png"; }

RgbaImage box_filter(const DecodedSurface& surface, std::uint32_t width, std::uint32_t height) {
  RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  // Output column ox covers source columns [first[ox], first[ox + 1]).
  std::vector<std::uint64_t> first(width + 1);
  for (std::uint32_t ox = 0; ox <= width; ++ox) first[ox] = span_of(ox, width, surface.width).first;
  // A band of source rows is summed down each column first, then across
  // each box's columns. 32-bit column sums hold 2^24 rows of 255; taller
  // bands go in pieces of that height.
  constexpr std::uint64_t kPiece = std::uint64_t{1} << 24;
  const std::size_t row_bytes = std::size_t{surface.width} * 4;
  std::vector<std::uint32_t> columns(row_bytes);
  std::vector<std::uint64_t> sums(std::size_t{width} * 4);  // red, green, blue, alpha per box
  std::uint8_t* dst = out.pixels.data();
  for (std::uint32_t oy = 0; oy < height; ++oy) {
    std::ranges::fill(sums, 0);
    const auto [y0, y1] = span_of(oy, height, surface.height);
    for (std::uint64_t piece = y0; piece < y1; piece += kPiece) {
      std::ranges::fill(columns, 0);
      for (std::uint64_t y = piece; y < std::min(y1, piece + kPiece); ++y) {
        add_row(surface.pixels.data() + y * row_bytes, columns);
      }
      for (std::uint32_t ox = 0; ox < width; ++ox) {
        for (std::uint64_t x = first[ox]; x < first[ox + 1]; ++x) {
          for (int c = 0; c < 4; ++c) sums[ox * 4 + c] += columns[x * 4 + c];
        }
      }
    }
    // In an opaque box the colours weighted by alpha average to the plain
    // mean (the rounding agrees too), and a box with no alpha at all takes
    // the plain mean; only a partly transparent box is summed again.
    for (std::uint32_t ox = 0; ox < width; ++ox) {
      const std::uint64_t* box = &sums[std::size_t{ox} * 4];
      const std::uint64_t count = (first[ox + 1] - first[ox]) * (y1 - y0);
      const std::uint64_t alpha = box[3];
      if (alpha == 0 || alpha == 255 * count) {
        for (int c = 0; c < 3; ++c) *dst++ = rounded_ratio(box[c], count);
      } else {
        const auto weighted = weighted_sums(surface, first[ox], first[ox + 1], y0, y1);
        for (int c = 0; c < 3; ++c) *dst++ = rounded_ratio(weighted[c], alpha);
      }
      *dst++ = rounded_ratio(alpha, count);
    }
  }
  return out;
}

RgbaImage make_thumbnail(const DecodedSurface& surface) {
  if (surface.solid) {
    RgbaImage square{kSolidSwatchEdge, kSolidSwatchEdge, {}};
    square.pixels.reserve(std::size_t{kSolidSwatchEdge} * kSolidSwatchEdge * 4);
    for (std::uint32_t i = 0; i < kSolidSwatchEdge * kSolidSwatchEdge; ++i) {
      square.pixels.insert(square.pixels.end(), surface.pixels.begin(), surface.pixels.begin() + 4);
    }
    return square;
  }
  const std::uint32_t longest = std::max(surface.width, surface.height);
  // Small enough already: every box would be one pixel of the same value.
  if (longest <= kThumbnailEdge) return RgbaImage{surface.width, surface.height, surface.pixels};
  // The longer side becomes 128, the shorter one keeps the ratio (at least 1 pixel).
  auto scaled = [&](std::uint32_t side) {
    return static_cast<std::uint32_t>(
        std::max<std::uint64_t>(1, (std::uint64_t{side} * kThumbnailEdge + longest / 2) / longest));
  };
  return box_filter(surface, scaled(surface.width), scaled(surface.height));
}

}  // namespace tarnvale::workbench
