#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tarnvale/workbench/world/world_uses.hpp"

namespace tarnvale::workbench {

// The file beside a survey's contact sheet (world.js) from which the page
// draws its world maps. It is a script that sets globalThis.tarnvaleWorld to
// a JSON object, because a page opened from disk may load a script but may
// not fetch a file:
//   colours   the world map's colour map, 256 "#rrggbb" from the low end up
//   empty     the colour of a held landblock without references
//   held      the landblocks the cell archive holds, as [first, last] runs
//   totals    every landblock's references, as flat pairs: landblock, refs, ...
//   surfaces  for each surface used anywhere (by "0xXXXXXXXX"), its
//             landblocks and references as flat pairs, ascending by landblock
// Landblocks are numbers (0xXXYY: column XX from the west, row YY from the
// south); only landblocks with references are listed.
inline constexpr const char* kWorldPageScript = "world.js";
std::string world_page_script(std::span<const std::uint16_t> held, std::span<const LandblockUses> landblocks);

}  // namespace tarnvale::workbench
