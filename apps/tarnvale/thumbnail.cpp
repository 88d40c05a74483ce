/*
 * Makes the small images a survey writes. A solid surface becomes a square swatch of its first
 * pixel. Any other surface is box-filtered so that its longer side is at most kThumbnailEdge.
 * box_filter averages each output pixel's source rectangle, weighting colour by alpha, and
 * thumbnail_file_name gives a DID's PNG name.
 */
#include "thumbnail.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace tarnvale::workbench {

namespace {

// The source range that output index i of n covers, of a source of length m.
std::pair<std::uint64_t, std::uint64_t> span_of(std::uint32_t i, std::uint32_t n, std::uint32_t m) {
  // The ranges tile the source without gaps or overlap. For m = 5 and n = 2, index 0 covers [0, 2)
  // and index 1 covers [2, 5). The 64-bit product keeps i * m from overflowing.
  return {std::uint64_t{i} * m / n, std::uint64_t{i + 1} * m / n};
}

std::uint8_t rounded_ratio(std::uint64_t sum, std::uint64_t count) {
  // Rounds to the nearest integer, with halves going up: sum 5 over count 2 gives (5 + 1) / 2 = 3.
  // `count` must not be 0.
  return static_cast<std::uint8_t>((sum + count / 2) / count);
}

}  // namespace

RgbaImage box_filter(const DecodedSurface& surface, std::uint32_t width, std::uint32_t height) {
  RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  const std::uint8_t* src = surface.pixels.data();
  std::uint8_t* dst = out.pixels.data();
  for (std::uint32_t oy = 0; oy < height; ++oy) {
    const auto [y0, y1] = span_of(oy, height, surface.height);
    for (std::uint32_t ox = 0; ox < width; ++ox, dst += 4) {
      const auto [x0, x1] = span_of(ox, width, surface.width);
      // `weighted` sums colour times alpha, so transparent pixels do not tint the average. `plain`
      // is used only when the whole box is transparent.
      std::array<std::uint64_t, 3> plain{}, weighted{};
      std::uint64_t alpha = 0;
      for (std::uint64_t y = y0; y < y1; ++y) {
        const std::uint8_t* p = src + (y * surface.width + x0) * 4;
        for (std::uint64_t x = x0; x < x1; ++x, p += 4) {
          for (int c = 0; c < 3; ++c) {
            plain[c] += p[c];
            weighted[c] += std::uint64_t{p[c]} * p[3];
          }
          alpha += p[3];
        }
      }
      const std::uint64_t count = (y1 - y0) * (x1 - x0);
      // Take one pixel of red 200 at alpha 255 and one of red 0 at alpha 0. The weighted red is
      // 51000 / 255 = 200, not the plain average of 100, and the alpha becomes (255 + 1) / 2 =
      // 128.
      for (int c = 0; c < 3; ++c) dst[c] = alpha > 0 ? rounded_ratio(weighted[c], alpha) : rounded_ratio(plain[c], count);
      dst[3] = rounded_ratio(alpha, count);
    }
  }
  return out;
}

std::string thumbnail_file_name(std::uint32_t did) { return fmt::format("0x{:08X}.png", did); }

RgbaImage make_thumbnail(const DecodedSurface& surface) {
  if (surface.solid) {
    RgbaImage square{kSolidSwatchEdge, kSolidSwatchEdge, {}};
    square.pixels.reserve(std::size_t{kSolidSwatchEdge} * kSolidSwatchEdge * 4);
    for (std::uint32_t i = 0; i < kSolidSwatchEdge * kSolidSwatchEdge; ++i) {
      // Every swatch pixel copies the first 4 bytes of the surface, so `pixels` must hold at least
      // one pixel.
      square.pixels.insert(square.pixels.end(), surface.pixels.begin(), surface.pixels.begin() + 4);
    }
    return square;
  }
  const std::uint32_t longest = std::max(surface.width, surface.height);
  // At its own size each box is a single pixel, so box_filter returns an exact copy.
  if (longest <= kThumbnailEdge) return box_filter(surface, surface.width, surface.height);
  // The longer side becomes 128, the shorter one keeps the ratio (at least 1 pixel).
  auto scaled = [&](std::uint32_t side) {
    // For 512 x 64, width gives (512 * 128 + 256) / 512 = 128 and height gives 8448 / 512 = 16.
    // For 1000 x 1, the height would round to 0, so the max keeps it at 1.
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (std::uint64_t{side} * kThumbnailEdge + longest / 2) / longest));
  };
  return box_filter(surface, scaled(surface.width), scaled(surface.height));
}

}  // namespace tarnvale::workbench
