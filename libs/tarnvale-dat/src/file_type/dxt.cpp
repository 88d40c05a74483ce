#include "tarnvale/dat/file_type/dxt.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "rgba_word.hpp"

namespace tarnvale {

namespace {

using BlockPixels = std::array<std::uint32_t, 16>;  // RGBA words, rows of the block top first

std::uint16_t load_u16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

std::uint32_t load_u32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint64_t load_u64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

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

constexpr Rgb mix(Rgb a, Rgb b, std::uint32_t wa, std::uint32_t wb) {
  const std::uint32_t sum = wa + wb;
  return {(wa * a.r + wb * b.r) / sum, (wa * a.g + wb * b.g) / sum, (wa * a.b + wb * b.b) / sum};
}

constexpr std::uint32_t word(Rgb c, std::uint32_t alpha) { return rgba_word(c.r, c.g, c.b, alpha); }

// The four colours of a colour block (8 bytes: c0, c1, 32 index bits).
// DXT1 switches to three colours plus transparent black when c0 <= c1;
// DXT3/5 always use four. Alpha is 255 here; DXT3/5 replace it per pixel.
std::array<std::uint32_t, 4> colour_palette(const std::uint8_t* block, bool dxt1) {
  const std::uint16_t c0 = load_u16(block);
  const std::uint16_t c1 = load_u16(block + 2);
  const Rgb a = expand565(c0);
  const Rgb b = expand565(c1);
  if (!dxt1 || c0 > c1) return {word(a, 255), word(b, 255), word(mix(a, b, 2, 1), 255), word(mix(a, b, 1, 2), 255)};
  return {word(a, 255), word(b, 255), word(mix(a, b, 1, 1), 255), 0};
}

void decode_colour_block(const std::uint8_t* block, bool dxt1, BlockPixels& px) {
  const auto colours = colour_palette(block, dxt1);
  const std::uint32_t indices = load_u32(block + 4);
  for (int p = 0; p < 16; ++p) px[p] = colours[(indices >> (2 * p)) & 3];
}

// Replaces the alpha byte of every pixel.
template <class AlphaOf>
void set_alpha(BlockPixels& px, AlphaOf alpha_of) {
  for (int p = 0; p < 16; ++p) px[p] = (px[p] & 0x00FFFFFF) | (alpha_of(p) << 24);
}

void decode_dxt1_block(const std::uint8_t* block, BlockPixels& px) { decode_colour_block(block, true, px); }

// Explicit alpha: sixteen 4-bit values, pixel p in nibble p (low nibble first).
void decode_dxt3_block(const std::uint8_t* block, BlockPixels& px) {
  decode_colour_block(block + 8, false, px);
  const std::uint64_t alphas = load_u64(block);
  set_alpha(px, [alphas](int p) { return static_cast<std::uint32_t>((alphas >> (4 * p)) & 0xF) * 17; });
}

// Interpolated alpha: two endpoints, then sixteen 3-bit codes in a 48-bit number.
void decode_dxt5_block(const std::uint8_t* block, BlockPixels& px) {
  const std::uint32_t a0 = block[0];
  const std::uint32_t a1 = block[1];
  std::array<std::uint32_t, 8> table{a0, a1};
  if (a0 > a1) {
    for (std::uint32_t k = 2; k < 8; ++k) table[k] = ((8 - k) * a0 + (k - 1) * a1) / 7;
  } else {
    for (std::uint32_t k = 2; k < 6; ++k) table[k] = ((6 - k) * a0 + (k - 1) * a1) / 5;
    table[6] = 0;
    table[7] = 255;
  }
  decode_colour_block(block + 8, false, px);
  const std::uint64_t codes = load_u64(block) >> 16;
  set_alpha(px, [&table, codes](int p) { return table[(codes >> (3 * p)) & 7]; });
}

// Walks the blocks in data order and writes the part of each block that lies
// inside the image. Data that ends inside a block ends decoding there.
template <std::size_t kBlockBytes, class DecodeBlock>
std::vector<std::uint8_t> decode_blocks(std::span<const std::uint8_t> data, std::uint32_t width,
                                        std::uint32_t height, DecodeBlock decode_block) {
  const auto size = dxt_output_size(width, height);
  if (!size) return {};
  std::vector<std::uint8_t> out(*size);
  const std::uint64_t blocks_x = (std::uint64_t{width} + 3) / 4;
  const std::uint64_t blocks_y = (std::uint64_t{height} + 3) / 4;
  const std::size_t row_bytes = std::size_t{width} * 4;
  std::size_t blocks_left = data.size() / kBlockBytes;
  const std::uint8_t* block = data.data();
  BlockPixels px;
  for (std::uint64_t by = 0; by < blocks_y; ++by) {
    const std::uint32_t y0 = static_cast<std::uint32_t>(by * 4);
    const std::uint32_t rows = std::min<std::uint32_t>(4, height - y0);
    for (std::uint64_t bx = 0; bx < blocks_x; ++bx, block += kBlockBytes) {
      if (blocks_left-- == 0) return out;
      decode_block(block, px);
      const std::uint32_t x0 = static_cast<std::uint32_t>(bx * 4);
      const std::size_t row_part = std::size_t{std::min<std::uint32_t>(4, width - x0)} * 4;
      std::uint8_t* dst = out.data() + std::size_t{y0} * row_bytes + std::size_t{x0} * 4;
      for (std::uint32_t r = 0; r < rows; ++r, dst += row_bytes) {
        if (row_part == 16) {  // the common whole row: a fixed-size copy the compiler inlines
          std::memcpy(dst, &px[4 * r], 16);
        } else {
          std::memcpy(dst, &px[4 * r], row_part);
        }
      }
    }
  }
  return out;
}

}  // namespace

std::optional<std::size_t> dxt_output_size(std::uint32_t width, std::uint32_t height) {
  if (width != 0 && height > kMaxDxtOutputBytes / 4 / width) return std::nullopt;
  return static_cast<std::size_t>(std::uint64_t{width} * height * 4);
}

std::vector<std::uint8_t> decompress_dxt1(std::span<const std::uint8_t> data, std::uint32_t width,
                                          std::uint32_t height) {
  return decode_blocks<8>(data, width, height, decode_dxt1_block);
}

std::vector<std::uint8_t> decompress_dxt3(std::span<const std::uint8_t> data, std::uint32_t width,
                                          std::uint32_t height) {
  return decode_blocks<16>(data, width, height, decode_dxt3_block);
}

std::vector<std::uint8_t> decompress_dxt5(std::span<const std::uint8_t> data, std::uint32_t width,
                                          std::uint32_t height) {
  return decode_blocks<16>(data, width, height, decode_dxt5_block);
}

}  // namespace tarnvale
