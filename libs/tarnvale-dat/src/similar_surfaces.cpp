#include "tarnvale/dat/similar_surfaces.hpp"

#include <algorithm>
#include <array>

// hnswlib 0.6's SSE search prefetches the link after the last one of a
// node's list, reading 4 bytes past the list's block: harmless on the heap
// (the value only feeds a prefetch; later hnswlib no longer does it), but
// AddressSanitizer rightly stops there. Sanitized builds take hnswlib's plain
// path, which reads only what it owns, so that they check everything else.
#if defined(__SANITIZE_ADDRESS__)
#undef __SSE__
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef __SSE__
#endif
#endif
#include <hnswlib/hnswlib.h>

namespace tarnvale {

namespace {

// Graph parameters: 16 links a node, wide searches while building and
// asking, which keeps the recall on survey-sized sets above 0.95 (the tests
// measure it against exact search).
constexpr std::size_t kLinks = 12;
constexpr std::size_t kBuildBreadth = 48;
constexpr std::size_t kMinSearchBreadth = 64;
constexpr std::size_t kSeed = 100;
// hnswlib's fastest distance kernel takes 16 floats at a time: the graph
// keeps its vectors padded with zeros to a multiple of 16.
constexpr std::size_t kPaddedLength = (kAppearanceLength + 15) / 16 * 16;
using Padded = std::array<float, kPaddedLength>;

Padded padded(const AppearanceDescriptor& descriptor) {
  Padded out{};
  std::ranges::copy(descriptor, out.begin());
  return out;
}

bool nearer(const Neighbour& a, const Neighbour& b) {
  return a.distance != b.distance ? a.distance < b.distance : a.index < b.index;
}

}  // namespace

struct NeighbourIndex::Graph {
  hnswlib::L2Space space{kPaddedLength};
  hnswlib::HierarchicalNSW<float> hnsw;

  explicit Graph(std::span<const AppearanceDescriptor> descriptors)
      : hnsw(&space, std::max<std::size_t>(descriptors.size(), 1), kLinks, kBuildBreadth, kSeed) {
    for (std::size_t i = 0; i < descriptors.size(); ++i) hnsw.addPoint(padded(descriptors[i]).data(), i);
    hnsw.setEf(kMinSearchBreadth);
  }
};

NeighbourIndex::NeighbourIndex(std::vector<AppearanceDescriptor> descriptors, std::unique_ptr<Graph> graph)
    : descriptors_(std::move(descriptors)), graph_(std::move(graph)) {}
NeighbourIndex::NeighbourIndex(NeighbourIndex&&) noexcept = default;
NeighbourIndex& NeighbourIndex::operator=(NeighbourIndex&&) noexcept = default;
NeighbourIndex::~NeighbourIndex() = default;

NeighbourIndex NeighbourIndex::build(std::span<const AppearanceDescriptor> descriptors, NeighbourSearch search) {
  const bool graph = search == NeighbourSearch::Approximate ||
                     (search == NeighbourSearch::Automatic && descriptors.size() > kExactSearchLimit);
  std::vector<AppearanceDescriptor> copy(descriptors.begin(), descriptors.end());
  return NeighbourIndex(std::move(copy), graph ? std::make_unique<Graph>(descriptors) : nullptr);
}

std::size_t NeighbourIndex::size() const { return descriptors_.size(); }

std::vector<Neighbour> NeighbourIndex::nearest(std::uint32_t index, std::size_t k) const {
  const AppearanceDescriptor& query = descriptors_[index];
  std::vector<Neighbour> found;
  const auto add = [&](std::size_t other) {
    if (other != index) found.push_back({static_cast<std::uint32_t>(other), appearance_distance(query, descriptors_[other])});
  };
  if (graph_) {
    // One more than asked: the picture itself is usually among the answers.
    auto answers = graph_->hnsw.searchKnnCloserFirst(padded(query).data(), std::min(k + 1, descriptors_.size()));
    for (const auto& answer : answers) add(answer.second);
  } else {
    for (std::size_t other = 0; other < descriptors_.size(); ++other) add(other);
  }
  const std::size_t keep = std::min(k, found.size());
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end(), nearer);
  found.resize(keep);
  return found;
}

}  // namespace tarnvale
