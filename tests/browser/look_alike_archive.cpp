// Writes a small portal archive for the contact sheet's learning tests: five
// colours (stone grey, wood brown, foliage green, water blue, sand) under six
// patterns each (stripes of a period, a little noise), and surfaces that share
// one picture: the first texture of each colour is worn by two to four
// surfaces, and one picture is stored as two Texture records with the same
// bytes. So the survey finds groups of identical pictures, and look-alikes
// for every surface among the others.
//
// usage: look_alike_archive PORTAL.dat
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "archive_builder.hpp"
#include "texture_records.hpp"

namespace {

using namespace tarnvale::testing;

constexpr std::int32_t kSide = 16;
constexpr int kFamilies = 5;
constexpr int kTexturesPerFamily = 6;
constexpr std::uint8_t kBase[kFamilies][3] = {{128, 128, 128}, {122, 80, 42}, {60, 140, 50}, {40, 80, 200}, {212, 190, 130}};

std::uint8_t clamp(int value) { return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// R8G8B8 source (stored B, G, R): the family's colour under a pattern of
// the texture's own, stripes of a period and a small deterministic noise.
Bytes pattern(int family, int variant) {
  Bytes source;
  std::uint32_t noise = 2654435761u * static_cast<std::uint32_t>(family * 31 + variant + 1);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int stripe = ((x + y * variant) / (variant + 2)) % 2 == 0 ? 6 * variant : -6 * variant;
      const int grain = static_cast<int>(noise >> 28) - 8;
      for (int channel = 2; channel >= 0; --channel) source.push_back(clamp(kBase[family][channel] + stripe + grain));
    }
  }
  return source;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: look_alike_archive PORTAL.dat\n", stderr);
    return 2;
  }
  ArchiveBuilder builder;
  std::uint32_t surfaces = 0;
  std::uint32_t textures = 0;
  const auto add_texture = [&](const Bytes& source) {
    const std::uint32_t n = textures++;
    builder.add(0x06000100 + n, TextureRecord{.id = 0x06000100 + n, .width = kSide, .height = kSide,
                                              .format = format_code::kR8G8B8, .source = source}.bytes());
    builder.add(0x05000100 + n, SurfaceTextureRecord{.id = 0x05000100 + n, .textures = {0x06000100 + n}}.bytes());
    return 0x05000100 + n;
  };
  const auto add_surface = [&](std::uint32_t surface_texture) {
    builder.add(0x08000100 + surfaces++, textured_surface(0x2, surface_texture));
  };
  for (int family = 0; family < kFamilies; ++family) {
    for (int variant = 0; variant < kTexturesPerFamily; ++variant) {
      const Bytes source = pattern(family, variant);
      const std::uint32_t surface_texture = add_texture(source);
      const int wearers = variant == 0 ? 2 + family % 3 : 1;
      for (int i = 0; i < wearers; ++i) add_surface(surface_texture);
      if (family == 0 && variant == 1) add_surface(add_texture(source));  // the same bytes, another record
    }
  }
  builder.build().write(std::filesystem::path(argv[1]));
  std::printf("%u surfaces\n", surfaces);
  return 0;
}
