// Lists the Surfaces of a portal archive: every directory entry whose
// identifier has top byte 0x08, decoded and classified.
//
//   list_surfaces PORTAL_DAT
//
// One line per surface on standard output, in identifier order: the
// identifier, then either its decoded size and category or why it did not
// decode, on one line:
//   0x08000001 256x256 stone
//   0x08000002 error: get_file 0x08000002: ...
// An archive that does not open prints its error on standard error and exits
// with status 1; a wrong command line exits with status 2.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/surface_assessment.hpp"
#include "tarnvale/dat/surface_decode.hpp"

namespace {

// "0x" and eight upper-case hexadecimal digits, as identifiers are written elsewhere.
std::string hex_id(std::uint32_t id) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", id);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: list_surfaces PORTAL_DAT\n";
    return 2;
  }
  const auto db = tarnvale::DatDatabase::open(argv[1]);
  if (!db) {
    std::cerr << "cannot open " << argv[1] << ": " << tarnvale::ErrorChain(db.error()).one_line() << '\n';
    return 1;
  }
  for (const auto& entry : db->entries()) {
    if (entry.id >> 24 != 0x08) continue;
    std::cout << hex_id(entry.id) << ' ';
    const auto decoded = tarnvale::decode_surface(*db, entry.id);
    if (!decoded) {
      std::cout << "error: " << decoded.error().one_line() << '\n';
      continue;
    }
    const auto category = tarnvale::assess_surface(*decoded).category;
    std::cout << decoded->width << 'x' << decoded->height << ' ' << tarnvale::category_name(category) << '\n';
  }
}
