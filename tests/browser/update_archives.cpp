// Writes two versions of a small portal archive for the contact sheet's
// update tests: three colours (stone grey, brick red, moss green) under four
// patterns each, then a later version where one grey and one red picture
// are redrawn (changed), a grey surface moved to a new identifier, a red
// surface's flags changed, and a new red surface added: the first red
// pattern under other noise, so it looks most like the red surface of that
// pattern, which stayed, and learns from its decision.
//
// usage: update_archives BEFORE.dat AFTER.dat
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "archive_builder.hpp"
#include "striped_pattern.hpp"
#include "texture_records.hpp"

namespace {

using namespace tarnvale::testing;

constexpr std::int32_t kSide = 16;
constexpr int kFamilies = 3;
constexpr int kVariants = 4;
constexpr std::array<std::uint8_t, 3> kBase[kFamilies] = {{128, 128, 128}, {160, 60, 40}, {60, 140, 50}};

// R8G8B8 source (stored B, G, R): the family's colour under stripes of the
// variant's period and a small noise of the given seed.
Bytes pattern(int family, int variant, std::uint32_t seed) {
  return striped_pattern(kBase[family], kSide, variant, seed);
}

// One version: surface n of the twelve is 0x08000100 + n, with the
// SurfaceTexture 0x05000100 + n and the Texture 0x06000100 + n.
class Version {
 public:
  void surface(std::uint32_t did, std::uint32_t n, const Bytes& source, std::uint32_t flags = 0x2) {
    builder_.add(0x06000100 + n, TextureRecord{.id = 0x06000100 + n, .width = kSide, .height = kSide,
                                               .format = format_code::kR8G8B8, .source = source}.bytes());
    builder_.add(0x05000100 + n, SurfaceTextureRecord{.id = 0x05000100 + n, .textures = {0x06000100 + n}}.bytes());
    builder_.add(did, textured_surface(flags, 0x05000100 + n));
  }
  void write(const char* path) const { builder_.build().write(std::filesystem::path(path)); }

 private:
  ArchiveBuilder builder_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: update_archives BEFORE.dat AFTER.dat\n", stderr);
    return 2;
  }
  Version before, after;
  for (std::uint32_t n = 0; n < kFamilies * kVariants; ++n) {
    const int family = static_cast<int>(n) / kVariants, variant = static_cast<int>(n) % kVariants;
    const Bytes source = pattern(family, variant, n);
    const std::uint32_t did = 0x08000100 + n;
    before.surface(did, n, source);
    if (did == 0x08000101 || did == 0x08000105) {
      after.surface(did, n, pattern(family, variant, n + 100));  // redrawn: changed
    } else if (did == 0x08000102) {
      after.surface(0x08000200, n, source);  // moved
    } else if (did == 0x08000106) {
      after.surface(did, n, source, 0x12);  // flags only
    } else {
      after.surface(did, n, source);
    }
  }
  after.surface(0x08000201, 20, pattern(1, 0, 200));  // new: a red of the first pattern, with other noise
  before.write(argv[1]);
  after.write(argv[2]);
  std::puts("0x08000101 0x08000105 changed, 0x08000102 moved to 0x08000200, 0x08000106 flags, 0x08000201 new");
  return 0;
}
