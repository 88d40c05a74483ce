#pragma once

namespace tarnvale::tools {

// Where the client's archives are looked for when no path is given.
inline constexpr const char* kDefaultPortalDat = "/home/tessaly/base_dats/client_portal.dat";
inline constexpr const char* kDefaultCellDat = "/home/tessaly/base_dats/client_cell_1.dat";

}  // namespace tarnvale::tools
