/*
 * Plans an interior's cells by first drawing a theme of between 3 and 8 surfaces from the pool,
 * then giving each cell between 2 and 6 picks from that theme and, on a coin flip, between 1 and 4
 * objects.
 */
#include "interiors.hpp"

namespace tarnvale_gen {

std::vector<CellPlan> plan_interior(std::uint32_t cells, const Popularity<std::uint32_t>& surfaces,
                                    const Popularity<std::uint32_t>& objects, Random& random) {
  std::vector<std::uint32_t> theme;
  for (std::uint32_t n = random.between(3, 8); n > 0; --n) theme.push_back(surfaces.pick(random));

  std::vector<CellPlan> plans(cells);
  for (CellPlan& cell : plans) {
    for (std::uint32_t n = random.between(2, 6); n > 0; --n) {
      // Cells draw from the theme rather than the whole pool, so the cells of one interior share
      // surfaces; the theme may hold repeats.
      cell.surfaces.push_back(theme[random.below(static_cast<std::uint32_t>(theme.size()))]);
    }
    if (random.chance(0.5)) {
      for (std::uint32_t n = random.between(1, 4); n > 0; --n) cell.static_objects.push_back(objects.pick(random));
    }
  }
  return plans;
}

}  // namespace tarnvale_gen
