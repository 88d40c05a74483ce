// The work floor of `tarnvale survey`: one loop, one thread, that decodes
// and measures every Surface of a portal archive with the library and
// writes nothing. The survey's cost above this is its own.
#include <cstdio>

#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/surface_assessment.hpp"
#include "tarnvale/dat/surface_decode.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: survey_floor PORTAL_DAT\n");
    return 2;
  }
  const auto portal = tarnvale::DatDatabase::open(argv[1]);
  if (!portal) {
    std::fprintf(stderr, "%s\n", portal.error().message().c_str());
    return 1;
  }
  std::size_t decoded = 0, failed = 0;
  double checksum = 0;  // keeps the measuring from being optimised away
  for (const auto& entry : portal->entries().range(0x08000000, 0x08FFFFFF)) {
    const auto surface = tarnvale::decode_surface(*portal, entry.id);
    if (!surface) {
      ++failed;
      continue;
    }
    checksum += tarnvale::assess_surface(*surface).stats.luminance;
    ++decoded;
  }
  std::printf("%zu directory entries, %zu surfaces decoded, %zu failed, checksum %.6f\n", portal->entries().size(),
              decoded, failed, checksum);
  return 0;
}
