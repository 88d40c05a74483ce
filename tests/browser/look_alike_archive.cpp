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
#include "striped_pattern.hpp"
#include "texture_records.hpp"

namespace {

using namespace tarnvale::testing;

constexpr std::int32_t kSide = 16;
constexpr int kFamilies = 5;
constexpr int kTexturesPerFamily = 6;
constexpr std::array<std::uint8_t, 3> kBase[kFamilies] = {{128, 128, 128}, {122, 80, 42}, {60, 140, 50}, {40, 80, 200}, {212, 190, 130}};

// R8G8B8 source (stored B, G, R): the family's colour under a pattern of
// the texture's own, stripes of a period and a small deterministic noise.
Bytes pattern(int family, int variant) {
  return striped_pattern(kBase[family], kSide, variant,
                         static_cast<std::uint32_t>(family * 31 + variant));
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
