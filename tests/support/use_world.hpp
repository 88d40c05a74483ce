#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tarnvale::testing {

// A small world for the tests of the world count: graphics objects shared
// between landblocks, setups (one whose parts are partly missing or broken),
// buildings, interior cells with surface lists and static objects, a
// compressed cell and object, a cells-only landblock, landblocks 0x0000 and
// 0xFFFF, and damaged and missing records of every kind.
namespace use_world {

// Solid mid-grey surfaces. kS4 is only named by interior cells (as 0x0404),
// kUnused by nothing.
inline constexpr std::uint32_t kS1 = 0x08000101, kS2 = 0x08000202, kS3 = 0x08000303, kS4 = 0x08000404,
                               kUnused = 0x08000505;

// G1 draws S1 and S2 once each, G2 draws S3 three times (both sides of one
// polygon, one side of another); G3 is broken, G4 missing. P1 = G1 G2 G1,
// P2 = G2 G4 G3; P3 is broken, P4 missing.
inline constexpr std::uint32_t kG1 = 0x01000001, kG2 = 0x01000002, kG3 = 0x01000003, kG4 = 0x01000004;
inline constexpr std::uint32_t kP1 = 0x02000001, kP2 = 0x02000002, kP3 = 0x02000003, kP4 = 0x02000004;

// The landblocks with an info record or cells, ascending. 0x1238 has only
// a terrain record and 0x1239 only a record at low half 0x0000: neither is
// a landblock of the world.
inline const std::vector<std::uint16_t> kLandblocks = {0x0000, 0x1234, 0x1235, 0x1236, 0x1237, 0xFFFF};

// Every record that is referenced or listed but cannot be fetched or
// unpacked, ascending.
inline const std::vector<std::uint32_t> kSkipped = {kG3, kG4, kP3, kP4, 0x12340102, 0x1236FFFE};

// Writes client_portal.dat and client_cell_1.dat into dir.
void write(const std::filesystem::path& dir);

}  // namespace use_world
}  // namespace tarnvale::testing
