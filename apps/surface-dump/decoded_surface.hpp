#pragma once

#include <cstdint>
#include <vector>

namespace surface_dump {

// What surface decoding hands to the report and preview stages.
struct DecodedSurface {
  std::vector<std::uint8_t> pixels;  // RGBA8, width * height * 4 bytes, rows top to bottom
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool solid = false;                // a solid colour, decoded as one pixel
  std::uint32_t surface_type = 0;    // the Surface's flag word
};

}  // namespace surface_dump
