// Surface::unpack on any bytes: a value or a reader error, and a decoded
// Surface has exactly the layout its flag word selects.
#include <cstdint>
#include <span>

#include "tarnvale/dat/file_type/surface.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto surface = tarnvale::Surface::unpack(std::span(data, size));
  if (!surface) return 0;
  const bool textured = (surface->surface_type & tarnvale::Surface::kTexturedMask) != 0;
  if (surface->texture_refs.has_value() != textured || surface->color_value.has_value() == textured) __builtin_trap();
  if (size < (textured ? 24u : 20u)) __builtin_trap();
  return 0;
}
