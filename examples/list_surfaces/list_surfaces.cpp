// Lists the Surfaces of a portal archive: every directory entry whose
// identifier has top byte 0x08, decoded and classified; with an override
// table, also the category a renderer finally uses.
//
//   list_surfaces PORTAL_DAT [OVERRIDES]
//
// One line per surface on standard output, in identifier order: the
// identifier, then either its decoded size and category (and, with a table,
// the final category: the override where the table has one, else the
// heuristic's) or why it did not decode, on one line:
//   0x08000001 256x256 Stone Stone
//   0x08000011 1x1 Generic Glass
//   0x08000015 error: get_file ...
// An archive that does not open or a table with problems prints why on
// standard error and exits with status 1; a wrong command line exits with
// status 2.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/override_table.hpp"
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
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: list_surfaces PORTAL_DAT [OVERRIDES]\n";
    return 2;
  }
  std::optional<tarnvale::OverrideTable> overrides;
  if (argc == 3) {
    auto table = tarnvale::load_override_table(argv[2]);
    if (!table) {
      // As compilers write errors, FILE:LINE: error: ...; line 0 is the file as a whole.
      for (const auto& problem : table.error()) {
        std::cerr << argv[2] << (problem.line > 0 ? ":" + std::to_string(problem.line) : "") << ": error: "
                  << problem.message << '\n';
      }
      return 1;
    }
    overrides = std::move(*table);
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
    const std::string category(tarnvale::category_name(tarnvale::assess_surface(*decoded).category));
    std::cout << decoded->width << 'x' << decoded->height << ' ' << category;
    if (overrides) {
      const tarnvale::CategoryOverride* chosen = overrides->find(entry.id);
      std::cout << ' ' << (chosen ? chosen->category : category);
    }
    std::cout << '\n';
  }
}
