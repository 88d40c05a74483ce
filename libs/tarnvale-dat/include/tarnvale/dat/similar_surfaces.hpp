#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tarnvale/dat/appearance.hpp"

namespace tarnvale {

// One neighbour of a picture: its index among the searched pictures and its
// appearance distance.
struct Neighbour {
  std::uint32_t index = 0;
  float distance = 0;
};

enum class NeighbourSearch {
  Automatic,    // exact for a few thousand pictures, the graph index beyond
  Exact,        // every pair compared
  Approximate,  // a navigable small-world graph (hnswlib), built in a fixed order
};

// The k nearest other pictures of every picture, nearest first (equal
// distances by index). The result depends only on the descriptors, never on
// `jobs`, the number of threads that search at once.
std::vector<std::vector<Neighbour>> nearest_neighbours(std::span<const AppearanceDescriptor> descriptors,
                                                       std::size_t k, unsigned jobs,
                                                       NeighbourSearch search = NeighbourSearch::Automatic);

}  // namespace tarnvale
