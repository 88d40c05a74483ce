#include "texture_encoding.hpp"

#include <algorithm>
#include <unordered_map>

#include <squish.h>

namespace tarnvale_gen {
namespace {

std::uint8_t luminance(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
}

std::uint32_t packed(const std::uint8_t* p) {
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

// A palette of at most max_colors entries: colours are reduced to 5 bits a
// channel (4 bits for the 256-entry palette), the most common ones kept and
// every pixel mapped to its reduced colour's entry, or entry 0 when dropped.
EncodedTexture palettized(const Image& image, std::size_t max_colors, std::size_t index_bytes) {
  const int drop = max_colors <= 256 ? 4 : 3;
  const auto reduce = [drop](const std::uint8_t* p) {
    std::uint8_t q[4];
    for (int c = 0; c < 4; ++c) {
      const int v = p[c] >> drop;
      q[c] = static_cast<std::uint8_t>((v << drop) | (v << drop >> (8 - drop)));
    }
    return packed(q);
  };
  const std::size_t n = std::size_t{image.width} * image.height;
  std::unordered_map<std::uint32_t, std::size_t> counts;
  for (std::size_t i = 0; i < n; ++i) ++counts[reduce(&image.rgba[4 * i])];
  std::vector<std::pair<std::uint32_t, std::size_t>> by_count(counts.begin(), counts.end());
  std::sort(by_count.begin(), by_count.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (by_count.size() > max_colors) by_count.resize(max_colors);

  std::vector<std::uint32_t> palette;
  std::unordered_map<std::uint32_t, std::uint32_t> index_of;
  for (const auto& [color, count] : by_count) {
    index_of.emplace(color, static_cast<std::uint32_t>(palette.size()));
    palette.push_back(color);
  }
  EncodedTexture out{std::vector<std::uint8_t>(n * index_bytes), std::move(palette)};
  for (std::size_t i = 0; i < n; ++i) {
    const auto it = index_of.find(reduce(&image.rgba[4 * i]));
    const std::uint32_t index = it == index_of.end() ? 0 : it->second;
    out.source[index_bytes * i] = static_cast<std::uint8_t>(index);
    if (index_bytes == 2) out.source[2 * i + 1] = static_cast<std::uint8_t>(index >> 8);
  }
  return out;
}

// Every colour of the image in its own palette entry, in order of first
// appearance; the image must have at most 2^(8 * index_bytes) colours.
EncodedTexture exact_palette(const Image& image, std::size_t index_bytes) {
  const std::size_t n = std::size_t{image.width} * image.height;
  EncodedTexture out{std::vector<std::uint8_t>(n * index_bytes), std::vector<std::uint32_t>{}};
  std::unordered_map<std::uint32_t, std::uint32_t> index_of;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t color = packed(&image.rgba[4 * i]);
    const auto [it, added] = index_of.emplace(color, static_cast<std::uint32_t>(out.palette->size()));
    if (added) out.palette->push_back(color);
    out.source[index_bytes * i] = static_cast<std::uint8_t>(it->second);
    if (index_bytes == 2) out.source[2 * i + 1] = static_cast<std::uint8_t>(it->second >> 8);
  }
  return out;
}

// Block by block on this thread. The library's whole-image call hands block
// rows to a team of OpenMP threads, whose start-up and spinning cost far more
// than the work on the many small textures of an archive.
EncodedTexture dxt(const Image& image, int flags, Fidelity fidelity) {
  // The range fit is fast and good enough for drawn noise; real art is worth
  // the iterative cluster fit, several times slower and visibly closer.
  flags |= fidelity == Fidelity::Exact ? squish::kColourIterativeClusterFit : squish::kColourRangeFit;
  const std::size_t block_bytes = (flags & squish::kDxt1) != 0 ? 8 : 16;
  const std::uint32_t blocks_x = (image.width + 3) / 4, blocks_y = (image.height + 3) / 4;
  EncodedTexture out;
  out.source.resize(std::size_t{blocks_x} * blocks_y * block_bytes);
  std::uint8_t* block = out.source.data();
  for (std::uint32_t by = 0; by < blocks_y; ++by) {
    for (std::uint32_t bx = 0; bx < blocks_x; ++bx, block += block_bytes) {
      // Pixels past the image's edge are left out of the fit by the mask.
      std::uint8_t pixels[16 * 4] = {};
      int mask = 0;
      for (std::uint32_t p = 0; p < 16; ++p) {
        const std::uint32_t x = 4 * bx + p % 4, y = 4 * by + p / 4;
        if (x >= image.width || y >= image.height) continue;
        std::copy_n(&image.rgba[(std::size_t{y} * image.width + x) * 4], 4, &pixels[4 * p]);
        mask |= 1 << p;
      }
      squish::CompressMasked(pixels, mask, block, flags);
    }
  }
  return out;
}

}  // namespace

EncodedTexture encode_texture(const Image& image, Format format, Fidelity fidelity) {
  const std::size_t n = std::size_t{image.width} * image.height;
  const std::uint8_t* px = image.rgba.data();
  EncodedTexture out;
  namespace code = tarnvale::testing::format_code;
  switch (format.code) {
    case code::kR8G8B8:              // stored B, G, R
    case code::kCustomLscapeR8G8B8:  // stored R, G, B
      out.source.resize(3 * n);
      for (std::size_t i = 0; i < n; ++i) {
        const bool bgr = format.code == code::kR8G8B8;
        out.source[3 * i] = px[4 * i + (bgr ? 2 : 0)];
        out.source[3 * i + 1] = px[4 * i + 1];
        out.source[3 * i + 2] = px[4 * i + (bgr ? 0 : 2)];
      }
      return out;
    case code::kA8R8G8B8:  // stored B, G, R, A
      out.source.resize(4 * n);
      for (std::size_t i = 0; i < n; ++i) {
        out.source[4 * i] = px[4 * i + 2];
        out.source[4 * i + 1] = px[4 * i + 1];
        out.source[4 * i + 2] = px[4 * i];
        out.source[4 * i + 3] = px[4 * i + 3];
      }
      return out;
    case code::kA8:
    case code::kCustomLscapeAlpha:
      out.source.resize(n);
      for (std::size_t i = 0; i < n; ++i) out.source[i] = luminance(&px[4 * i]);
      return out;
    case code::kP8: return fidelity == Fidelity::Exact ? exact_palette(image, 1) : palettized(image, 256, 1);
    case code::kIndex16: return fidelity == Fidelity::Exact ? exact_palette(image, 2) : palettized(image, 4096, 2);
    case code::kDxt1: return dxt(image, squish::kDxt1, fidelity);
    case code::kDxt3: return dxt(image, squish::kDxt3, fidelity);
    case code::kDxt5: return dxt(image, squish::kDxt5, fidelity);
    default: return out;  // formats the generator does not write
  }
}

}  // namespace tarnvale_gen
