// What world.png adds to `tarnvale uses`: the world is counted once
// (untimed), then the map step as the tool runs it (the held landblocks
// from the cell directory, the counts per landblock, drawing, PNG encoding
// and writing) is timed RUNS times. bench/uses sets its median beside the
// whole command's.
//
// usage: world_map_cost PORTAL CELL OUT.png [RUNS]   prints the median seconds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tarnvale/dat/dat_database.hpp"
#include "world/world_map.hpp"
#include "tarnvale/workbench/world/world_uses.hpp"

int main(int argc, char** argv) {
  using namespace tarnvale::workbench;
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: world_map_cost PORTAL CELL OUT.png [RUNS]\n");
    return 2;
  }
  const auto portal = tarnvale::DatDatabase::open(argv[1]);
  const auto cell = tarnvale::DatDatabase::open(argv[2]);
  if (!portal || !cell) return 1;
  const int runs = argc == 5 ? std::max(1, std::stoi(argv[4])) : 9;
  std::ostringstream progress;
  const auto world = count_world_uses(*portal, *cell, 1, progress);
  if (!world) return 1;

  std::vector<double> seconds;
  for (int run = 0; run < runs; ++run) {
    const auto started = std::chrono::steady_clock::now();
    const WorldCounts counts = world_counts(held_landblocks(*cell), world->landblocks);
    if (!write_world_map(argv[3], counts)) return 1;
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  std::ranges::sort(seconds);
  std::printf("%.4f\n", seconds[seconds.size() / 2]);
  return 0;
}
