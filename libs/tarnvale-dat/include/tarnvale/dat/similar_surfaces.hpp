#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tarnvale/dat/appearance.hpp"

namespace tarnvale {

// One neighbour of a picture: its index among the indexed pictures and its
// appearance distance.
struct Neighbour {
  std::uint32_t index = 0;
  float distance = 0;

  bool operator==(const Neighbour&) const = default;
};

enum class NeighbourSearch {
  Automatic,    // exact up to kExactSearchLimit pictures, the graph index beyond
  Exact,        // every pair compared
  Approximate,  // a navigable small-world graph (hnswlib), built in a fixed order
};

// Beyond this many pictures, comparing every pair costs more than building
// and searching the graph.
inline constexpr std::size_t kExactSearchLimit = 2000;

// The pictures of a survey, indexed for finding each one's look-alikes.
// Building is single-threaded and in index order, so the index is the same
// on every run; `nearest` only reads it, so any number of threads may ask at
// once and get the same answers.
class NeighbourIndex {
 public:
  static NeighbourIndex build(std::span<const AppearanceDescriptor> descriptors,
                              NeighbourSearch search = NeighbourSearch::Automatic);
  NeighbourIndex(NeighbourIndex&&) noexcept;
  NeighbourIndex& operator=(NeighbourIndex&&) noexcept;
  ~NeighbourIndex();

  // The k nearest other pictures of picture `index`, nearest first, equal
  // distances by index. Distances are exact (appearance_distance) whichever
  // search found the neighbours.
  std::vector<Neighbour> nearest(std::uint32_t index, std::size_t k) const;

  std::size_t size() const;

 private:
  struct Graph;
  NeighbourIndex(std::vector<AppearanceDescriptor> descriptors, std::unique_ptr<Graph> graph);

  std::vector<AppearanceDescriptor> descriptors_;
  std::unique_ptr<Graph> graph_;  // null for exact search
};

}  // namespace tarnvale
