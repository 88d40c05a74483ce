#include <algorithm>
#include <cstring>

#include "tarnvale/dat/utils.hpp"

namespace tarnvale {

std::vector<std::uint8_t> decompress_lrs(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  decompress_lrs(bytes, out);
  return out;
}

void decompress_lrs(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
  out.clear();
  if (bytes.size() < 4) {
    out.assign(bytes.begin(), bytes.end());
    return;
  }
  std::uint32_t declared;
  std::memcpy(&declared, bytes.data(), 4);
  const std::span<const std::uint8_t> stream = bytes.subspan(4);

  // A back-reference yields at most 17 bytes from 2 stream bytes, so the
  // stream cannot produce more than 9 bytes per byte: a damaged size prefix
  // must not reserve gigabytes.
  out.reserve(std::min<std::uint64_t>(declared, std::uint64_t{stream.size()} * 9));

  std::size_t i = 0;
  std::uint8_t flags = 0;
  std::uint8_t mask = 0;
  while (i < stream.size() && out.size() < declared) {
    if (mask == 0) {
      flags = stream[i++];
      mask = 0x80;
      if (i >= stream.size()) break;
    }
    if (flags & mask) {
      if (stream.size() - i < 2) break;
      const std::uint8_t b0 = stream[i];
      const std::uint8_t b1 = stream[i + 1];
      const std::size_t distance = b0 + 256u * (b1 >> 4);
      const std::size_t length = (b1 & 0x0Fu) + 2;
      // Nothing to copy from yet, or the end-of-stream marker.
      if (distance == 0 || out.empty()) break;
      for (std::size_t k = 0; k < length && out.size() < declared; ++k) {
        const std::size_t n = out.size();
        out.push_back(distance > n ? out[0] : out[n - distance]);
      }
      i += 2;
    } else {
      out.push_back(stream[i++]);
    }
    mask = static_cast<std::uint8_t>(mask >> 1);
  }
}

}  // namespace tarnvale
