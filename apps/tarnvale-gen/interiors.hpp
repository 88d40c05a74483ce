#pragma once

#include <cstdint>
#include <vector>

#include "landblocks.hpp"
#include "popularity.hpp"
#include "random.hpp"

namespace tarnvale_gen {

// The cells of one interior, a building's rooms or a dungeon's halls. An
// interior has a few surfaces of its own (its walls, its floor) and each cell
// lists some of them; about half the cells have objects standing in them.
std::vector<CellPlan> plan_interior(std::uint32_t cells, const Popularity<std::uint32_t>& surfaces,
                                    const Popularity<std::uint32_t>& objects, Random& random);

}  // namespace tarnvale_gen
