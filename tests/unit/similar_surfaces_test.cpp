// Look-alike search: exact search against brute force, and the graph
// index's recall measured against exact search.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "tarnvale/dat/similar_surfaces.hpp"

namespace tarnvale {
namespace {

// Descriptors drawn like a survey's: many materials, each with variants
// around it, the materials close enough that their variants mingle (which
// is what makes a graph search miss neighbours).
std::vector<AppearanceDescriptor> clustered_descriptors(std::size_t count, std::uint32_t seed) {
  // The fixed seed makes every run draw the same descriptors. Centre components lie in [0, 0.1)
  // and variants scatter with a standard deviation of 0.03, so neighbouring materials overlap.
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> centre(0.0f, 0.1f);
  std::normal_distribution<float> spread(0.0f, 0.03f);
  // One material per ten descriptors, plus one so that there is at least one centre when count is
  // below 10; otherwise the modulo on the next loop's first line would divide by zero. For
  // example, 300 descriptors give 31 materials.
  std::vector<AppearanceDescriptor> centres(count / 10 + 1);
  for (auto& c : centres) {
    for (float& v : c) v = centre(random);
  }
  std::vector<AppearanceDescriptor> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const AppearanceDescriptor& c = centres[random() % centres.size()];
    for (std::size_t d = 0; d < kAppearanceLength; ++d) out[i][d] = c[d] + spread(random);
  }
  return out;
}

// Reference answer for one query: every other descriptor with its distance, sorted by distance and
// then by smaller index, the query itself left out.
std::vector<Neighbour> brute_force(const std::vector<AppearanceDescriptor>& all, std::uint32_t index, std::size_t k) {
  std::vector<Neighbour> found;
  for (std::uint32_t j = 0; j < all.size(); ++j) {
    if (j != index) found.push_back({j, appearance_distance(all[index], all[j])});
  }
  std::ranges::sort(found, [](const Neighbour& a, const Neighbour& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.index < b.index;
  });
  // The min keeps resize from padding with default Neighbours when fewer than k others exist, so
  // two descriptors give a one-entry list.
  found.resize(std::min(k, found.size()));
  return found;
}

TEST(SimilarSurfaces, ExactSearchIsBruteForceWithTiesByIndex) {
  std::vector<AppearanceDescriptor> all = clustered_descriptors(300, 1);
  // The copies put descriptors 7 and 9 at distance exactly 0 from 3, which exercises the index
  // tie-break.
  all[7] = all[3];  // two neighbours of 3 at distance 0, listed by index
  all[9] = all[3];
  const NeighbourIndex index = NeighbourIndex::build(all, NeighbourSearch::Exact);
  // Whole lists are compared, distances included, so the exact index must report the same float
  // distances as appearance_distance.
  for (std::uint32_t i = 0; i < all.size(); ++i) EXPECT_EQ(index.nearest(i, 12), brute_force(all, i, 12)) << i;
  const auto of_three = index.nearest(3, 2);
  EXPECT_EQ(of_three[0], (Neighbour{7, 0.0f}));
  EXPECT_EQ(of_three[1], (Neighbour{9, 0.0f}));
}

// Both search kinds must cap the list at the number of other descriptors: one neighbour out of two
// descriptors, none for a single one.
TEST(SimilarSurfaces, FewPicturesGiveShorterLists) {
  const std::vector<AppearanceDescriptor> two = clustered_descriptors(2, 2);
  for (NeighbourSearch search : {NeighbourSearch::Exact, NeighbourSearch::Approximate}) {
    const NeighbourIndex index = NeighbourIndex::build(two, search);
    EXPECT_EQ(index.nearest(0, 12).size(), 1u);
    EXPECT_EQ(NeighbourIndex::build(std::vector<AppearanceDescriptor>(1), search).nearest(0, 12).size(), 0u);
  }
}

// Every 7th of the 6000 descriptors is queried, 858 queries of 12 exact neighbours each. Recall is
// the share of exact neighbour indices that the graph also returned; distances and order are not
// compared.
TEST(SimilarSurfaces, GraphSearchRecallsAtLeast95PercentOfExactNeighbours) {
  const std::vector<AppearanceDescriptor> all = clustered_descriptors(6000, 3);
  const NeighbourIndex exact = NeighbourIndex::build(all, NeighbourSearch::Exact);
  const NeighbourIndex graph = NeighbourIndex::build(all, NeighbourSearch::Approximate);
  std::size_t found = 0, asked = 0;
  for (std::uint32_t i = 0; i < all.size(); i += 7) {
    std::set<std::uint32_t> truth;
    for (const Neighbour& n : exact.nearest(i, 12)) truth.insert(n.index);
    for (const Neighbour& n : graph.nearest(i, 12)) found += truth.contains(n.index);
    asked += truth.size();
  }
  const double recall = static_cast<double>(found) / static_cast<double>(asked);
  // RecordProperty attaches the figure to the gtest result output, and the printf shows it in the
  // console.
  RecordProperty("recall", std::to_string(recall));
  std::printf("graph search recall at 12 neighbours over %zu descriptors: %.4f\n", all.size(), recall);
  EXPECT_GE(recall, 0.95);
}

// Single-threaded answers serve as the baseline for two threads querying the same const index at
// once.
TEST(SimilarSurfaces, AnswersDoNotDependOnHowManyThreadsAsk) {
  const std::vector<AppearanceDescriptor> all = clustered_descriptors(3000, 4);
  const NeighbourIndex graph = NeighbourIndex::build(all, NeighbourSearch::Approximate);
  std::vector<std::vector<Neighbour>> alone(all.size()), together(all.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) alone[i] = graph.nearest(i, 12);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 2; ++t) {
    // Thread t takes the indices of parity t, so each slot of together is written by exactly one
    // thread. t is captured by value because the loop variable changes before the thread runs.
    threads.emplace_back([&, t] {
      for (std::uint32_t i = t; i < all.size(); i += 2) together[i] = graph.nearest(i, 12);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(alone, together);
  // And a second index built from the same descriptors is the same graph.
  const NeighbourIndex again = NeighbourIndex::build(all, NeighbourSearch::Approximate);
  // Sampling every 97th query against a second build checks that building is deterministic for the
  // same input.
  for (std::uint32_t i = 0; i < all.size(); i += 97) EXPECT_EQ(again.nearest(i, 12), alone[i]);
}

}  // namespace
}  // namespace tarnvale
