// Palette::unpack on any bytes: a value or a reader error, never a list
// longer than the bytes could hold.
#include <cstdint>
#include <span>

#include "tarnvale/dat/file_type/palette.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto palette = tarnvale::Palette::unpack(std::span(data, size));
  if (palette && 8 + 4 * palette->colors.size() > size) __builtin_trap();
  return 0;
}
