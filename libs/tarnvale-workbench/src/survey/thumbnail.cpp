#include "tarnvale/workbench/survey/thumbnail.hpp"

#include <algorithm>

#include "tarnvale/workbench/output/hex_id.hpp"

namespace tarnvale::workbench {

namespace {

// The source range [first, last) that output index i of n covers, of a
// source of length m: every source index falls in exactly one range.
std::pair<std::uint64_t, std::uint64_t> span_of(std::uint32_t i, std::uint32_t n, std::uint32_t m) {
  return {std::uint64_t{i} * m / n, std::uint64_t{i + 1} * m / n};
}

std::uint8_t rounded_ratio(std::uint64_t sum, std::uint64_t count) {
  return static_cast<std::uint8_t>((sum + count / 2) / count);
}

// Sums over one output pixel's box: colours weighted by alpha, plain
// colours (for a box with no alpha at all), alpha, and the pixel count.
struct BoxSums {
  std::uint64_t weighted[3];
  std::uint64_t plain[3];
  std::uint64_t alpha;
  std::uint64_t count;
};

// Adds the pixels [first, last) of a row to a box. The sums of up to 65,536
// pixels fit 32 bits (255 * 255 each at most), which keeps the loop narrow
// and fast; longer runs go in pieces of that length.
void add_run(const std::uint8_t* row, std::uint64_t first, std::uint64_t last, BoxSums& box) {
  constexpr std::uint64_t kPiece = 65536;
  for (std::uint64_t begin = first; begin < last; begin += kPiece) {
    const std::uint64_t end = std::min(last, begin + kPiece);
    std::uint32_t weighted[3] = {}, plain[3] = {}, alpha = 0;
    for (const std::uint8_t* p = row + begin * 4; p < row + end * 4; p += 4) {
      const std::uint32_t a = p[3];
      for (int c = 0; c < 3; ++c) {
        weighted[c] += p[c] * a;
        plain[c] += p[c];
      }
      alpha += a;
    }
    for (int c = 0; c < 3; ++c) {
      box.weighted[c] += weighted[c];
      box.plain[c] += plain[c];
    }
    box.alpha += alpha;
    box.count += end - begin;
  }
}

}  // namespace

std::string thumbnail_file_name(std::uint32_t did) { return hex_id(did) + ".png"; }

RgbaImage box_filter(const DecodedSurface& surface, std::uint32_t width, std::uint32_t height) {
  RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  // Output column ox covers source columns [first[ox], first[ox + 1]).
  std::vector<std::uint64_t> first(width + 1);
  for (std::uint32_t ox = 0; ox <= width; ++ox) first[ox] = span_of(ox, width, surface.width).first;
  std::vector<BoxSums> sums(width);
  std::uint8_t* dst = out.pixels.data();
  for (std::uint32_t oy = 0; oy < height; ++oy) {
    std::ranges::fill(sums, BoxSums{});
    const auto [y0, y1] = span_of(oy, height, surface.height);
    // Each source row is read once, front to back, one box's run at a time.
    for (std::uint64_t y = y0; y < y1; ++y) {
      const std::uint8_t* row = surface.pixels.data() + y * surface.width * 4;
      for (std::uint32_t ox = 0; ox < width; ++ox) add_run(row, first[ox], first[ox + 1], sums[ox]);
    }
    for (const BoxSums& box : sums) {
      for (int c = 0; c < 3; ++c) {
        *dst++ = box.alpha > 0 ? rounded_ratio(box.weighted[c], box.alpha) : rounded_ratio(box.plain[c], box.count);
      }
      *dst++ = rounded_ratio(box.alpha, box.count);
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
