// Decompresses the input: never fails, never produces more than the
// declared size, never reads outside the input.
#include <cstdint>
#include <cstring>
#include <span>

#include "tarnvale/dat/utils.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto out = tarnvale::decompress_lrs(std::span(data, size));
  if (size >= 4) {
    std::uint32_t declared;
    std::memcpy(&declared, data, 4);
    if (out.size() > declared) __builtin_trap();
  }
  return 0;
}
