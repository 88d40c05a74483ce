// Writes a set of PNG files that look like the textures of a client's
// archive, for bench/from-images: sizes of 64 to 1024 pixels a side (some
// not whole DXT blocks), mostly opaque painted-looking noise over
// gradients, some with holes, some see-through, some of few colours, some
// grey, spread over category directories. The same count gives the same
// files.
//
// usage: png_set COUNT DIR
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tarnvale/workbench/output/png_encode.hpp"

namespace {

std::uint8_t clamp_byte(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

std::vector<std::uint8_t> draw(std::uint32_t width, std::uint32_t height, int kind, std::mt19937& random) {
  std::vector<std::uint8_t> px(std::size_t{width} * height * 4);
  const int base[3] = {static_cast<int>(random() % 200), static_cast<int>(random() % 200),
                       static_cast<int>(random() % 200)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &px[(std::size_t{y} * width + x) * 4];
      const int grain = static_cast<int>(random() % 41) - 20;
      const int wave = static_cast<int>((x * 37 / width + y * 23 / height) * 3);
      for (int c = 0; c < 3; ++c) p[c] = clamp_byte(base[c] + wave + grain + c * 5);
      p[3] = 255;
      switch (kind) {
        case 1: p[3] = (x / 3 + y / 5) % 4 == 0 ? 0 : 255; break;          // holes
        case 2: p[3] = clamp_byte(static_cast<int>(x * 255 / width)); break;  // see-through
        case 3: p[0] = p[1] = p[2] = clamp_byte((base[0] + wave) / 16 * 16); break;  // few colours
        case 4: p[1] = p[2] = p[0]; break;                                  // grey
        default: break;
      }
    }
  }
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: png_set COUNT DIR\n", stderr);
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  const std::filesystem::path dir = argv[2];
  const char* categories[] = {"stone", "wood", "metal", "foliage", "water", "dirt"};
  const std::uint32_t sides[] = {64, 128, 256, 256, 512, 128, 96, 200, 256, 1024};
  std::mt19937 random(1);
  for (long i = 0; i < count; ++i) {
    const std::uint32_t width = sides[random() % std::size(sides)];
    const std::uint32_t height = random() % 5 == 0 ? width / 2 : width;
    const int kind = static_cast<int>(random() % 10) < 6 ? 0 : static_cast<int>(random() % 4) + 1;
    const std::filesystem::path path = dir / categories[i % 6] / fmt::format("texture_{:05}.png", i);
    std::filesystem::create_directories(path.parent_path());
    if (auto written = tarnvale::workbench::write_png(path, draw(width, height, kind, random), width, height);
        !written) {
      fmt::print(stderr, "png_set: {}\n", written.error().messages().front());
      return 1;
    }
  }
  return 0;
}
