#include "tarnvale/dat/file_type/dxt.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "rgba_word.hpp"
#include "unaligned_load.hpp"

namespace tarnvale {

namespace {

// Bit widths to 8 bits, exact at 0 and 255. The formula is the fixed one of
// the format and not round-to-nearest: 5-bit 20, 25, 29 give 164, 205, 238
// and 6-bit 53 gives 214.
constexpr std::uint32_t expand5(std::uint32_t x) {
  const std::uint32_t t = 255 * x + 16;
  return (t + (t >> 5)) >> 5;
}
constexpr std::uint32_t expand6(std::uint32_t x) {
  const std::uint32_t t = 255 * x + 32;
  return (t + (t >> 6)) >> 6;
}

struct Rgb {
  std::uint32_t r, g, b;
};

constexpr Rgb expand565(std::uint16_t c) { return {expand5(c >> 11), expand6((c >> 5) & 0x3F), expand5(c & 0x1F)}; }

// The weighted average (wa * a + wb * b) / (wa + wb) per channel, rounded down.
constexpr Rgb mix(Rgb a, Rgb b, std::uint32_t wa, std::uint32_t wb) {
  const std::uint32_t sum = wa + wb;
  return {(wa * a.r + wb * b.r) / sum, (wa * a.g + wb * b.g) / sum, (wa * a.b + wb * b.b) / sum};
}

constexpr std::uint32_t word(Rgb c, std::uint32_t alpha) { return rgba_word(c.r, c.g, c.b, alpha); }

// The four colours of a colour block (8 bytes: c0, c1, 32 index bits), with
// the given alpha. DXT1 switches to three colours plus transparent black when
// c0 <= c1; DXT3/5 always use four (and put their own alpha over alpha 0).
[[gnu::always_inline]] inline std::array<std::uint32_t, 4> colour_palette(const std::uint8_t* block, bool dxt1,
                                                                         std::uint32_t alpha) {
  const std::uint16_t c0 = load_u16(block);
  const std::uint16_t c1 = load_u16(block + 2);
  const Rgb a = expand565(c0);
  const Rgb b = expand565(c1);
  if (!dxt1 || c0 > c1) return {word(a, alpha), word(b, alpha), word(mix(a, b, 2, 1), alpha), word(mix(a, b, 1, 2), alpha)};
  return {word(a, alpha), word(b, alpha), word(mix(a, b, 1, 1), alpha), 0};
}

// Writes a block's 16 pixels: pixel p goes to row p / 4, column p % 4.
template <class PixelOf>
void write_block(std::uint32_t* dst, std::size_t stride, PixelOf pixel_of) {
#pragma GCC unroll 16
  for (int p = 0; p < 16; ++p) dst[static_cast<std::size_t>(p / 4) * stride + p % 4] = pixel_of(p);
}

void decode_dxt1_block(const std::uint8_t* block, std::uint32_t* dst, std::size_t stride) {
  const auto colours = colour_palette(block, true, 255);
  const std::uint32_t indices = load_u32(block + 4);
  write_block(dst, stride, [&](int p) { return colours[(indices >> (2 * p)) & 3]; });
}

// Explicit alpha: sixteen 4-bit values, pixel p in nibble p (low nibble first).
void decode_dxt3_block(const std::uint8_t* block, std::uint32_t* dst, std::size_t stride) {
  const auto colours = colour_palette(block + 8, false, 0);
  const std::uint32_t indices = load_u32(block + 12);
  const std::uint64_t alphas = load_u64(block);
  write_block(dst, stride, [&](int p) {
    const auto alpha = static_cast<std::uint32_t>((alphas >> (4 * p)) & 0xF) * 17;
    return colours[(indices >> (2 * p)) & 3] | (alpha << 24);
  });
}

// Interpolated alpha: two endpoints, then sixteen 3-bit codes in a 48-bit number.
void decode_dxt5_block(const std::uint8_t* block, std::uint32_t* dst, std::size_t stride) {
  const std::uint32_t a0 = block[0];
  const std::uint32_t a1 = block[1];
  std::array<std::uint32_t, 8> alpha{a0 << 24, a1 << 24};
  if (a0 > a1) {
    for (std::uint32_t k = 2; k < 8; ++k) alpha[k] = (((8 - k) * a0 + (k - 1) * a1) / 7) << 24;
  } else {
    for (std::uint32_t k = 2; k < 6; ++k) alpha[k] = (((6 - k) * a0 + (k - 1) * a1) / 5) << 24;
    alpha[6] = 0;
    alpha[7] = 255u << 24;
  }
  const auto colours = colour_palette(block + 8, false, 0);
  const std::uint32_t indices = load_u32(block + 12);
  const std::uint64_t codes = load_u64(block) >> 16;
  write_block(dst, stride, [&](int p) { return colours[(indices >> (2 * p)) & 3] | alpha[(codes >> (3 * p)) & 7]; });
}

// Decodes one row of blocks at a time into a staging buffer padded to whole
// blocks (so edge blocks need no checks), then appends the rows that lie
// inside the image. The output is reserved once at its final size and every
// byte is written once: no zero fill, except for what the data does not
// cover, which ends transparent black.
template <std::size_t kBlockBytes, class DecodeBlock>
std::vector<std::uint8_t> decode_blocks(std::span<const std::uint8_t> data, std::uint32_t width,
                                        std::uint32_t height, DecodeBlock decode_block) {
  const auto size = dxt_output_size(width, height);
  // An empty image needs no blocks; walking its (up to 2^30) empty block rows
  // would only burn time.
  if (!size || *size == 0) return {};
  std::vector<std::uint8_t> out;
  out.reserve(*size);
  const std::size_t blocks_x = (std::size_t{width} + 3) / 4;
  const std::size_t blocks_y = (std::size_t{height} + 3) / 4;
  const std::size_t stride = 4 * blocks_x;  // staging pixels per row
  const std::size_t row_bytes = std::size_t{width} * 4;
  std::vector<std::uint32_t> staging(4 * stride);
  std::size_t blocks_left = data.size() / kBlockBytes;
  const std::uint8_t* block = data.data();
  for (std::size_t by = 0; by < blocks_y && blocks_left > 0; ++by) {
    const std::size_t decoded = std::min(blocks_x, blocks_left);
    for (std::size_t bx = 0; bx < decoded; ++bx, block += kBlockBytes) {
      decode_block(block, staging.data() + 4 * bx, stride);
    }
    blocks_left -= decoded;
    for (std::size_t r = 0; r < 4 && decoded < blocks_x; ++r) {
      std::fill(staging.begin() + static_cast<std::ptrdiff_t>(r * stride + 4 * decoded),
                staging.begin() + static_cast<std::ptrdiff_t>((r + 1) * stride), 0u);
    }
    const std::size_t rows = std::min<std::size_t>(4, height - 4 * by);
    for (std::size_t r = 0; r < rows; ++r) {
      const auto* row = reinterpret_cast<const std::uint8_t*>(staging.data() + r * stride);
      out.insert(out.end(), row, row + row_bytes);
    }
  }
  out.resize(*size);  // rows the data did not reach stay transparent black
  return out;
}

}  // namespace

std::optional<std::size_t> dxt_output_size(std::uint32_t width, std::uint32_t height) {
  // The cap counts whole blocks: the decoder's staging row is padded to them.
  const std::uint64_t padded_width = (std::uint64_t{width} + 3) / 4 * 4;
  const std::uint64_t padded_height = (std::uint64_t{height} + 3) / 4 * 4;
  if (padded_width != 0 && padded_height > kMaxDxtOutputBytes / 4 / padded_width) return std::nullopt;
  return static_cast<std::size_t>(std::uint64_t{width} * height * 4);
}

std::vector<std::uint8_t> decompress_dxt1(std::span<const std::uint8_t> data, std::uint32_t width,
                                          std::uint32_t height) {
  return decode_blocks<8>(data, width, height, [](const std::uint8_t* block, std::uint32_t* dst, std::size_t stride) {
    decode_dxt1_block(block, dst, stride);
  });
}

std::vector<std::uint8_t> decompress_dxt3(std::span<const std::uint8_t> data, std::uint32_t width,
                                          std::uint32_t height) {
  return decode_blocks<16>(data, width, height, [](const std::uint8_t* block, std::uint32_t* dst, std::size_t stride) {
    decode_dxt3_block(block, dst, stride);
  });
}

std::vector<std::uint8_t> decompress_dxt5(std::span<const std::uint8_t> data, std::uint32_t width,
                                          std::uint32_t height) {
  return decode_blocks<16>(data, width, height, [](const std::uint8_t* block, std::uint32_t* dst, std::size_t stride) {
    decode_dxt5_block(block, dst, stride);
  });
}

}  // namespace tarnvale
