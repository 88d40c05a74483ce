#include "tarnvale/workbench/survey/likeness.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "tarnvale/workbench/runtime/parallel_for.hpp"
#include "tarnvale/dat/similar_surfaces.hpp"

namespace tarnvale::workbench {

namespace {

// The decoded rows by picture: each group's rows, in identifier order.
std::vector<std::vector<SurveyRow*>> identical_pictures(std::span<SurveyRow> rows) {
  std::map<PictureDigest, std::size_t> group_of;
  std::vector<std::vector<SurveyRow*>> groups;
  for (SurveyRow& row : rows) {
    if (!row.facts) continue;
    const auto [at, added] = group_of.try_emplace(row.facts->digest, groups.size());
    if (added) groups.emplace_back();
    groups[at->second].push_back(&row);
  }
  return groups;
}

// The nearest surfaces of a group: the members of the nearest other groups,
// at their group's distance, until kSimilarSurfaces are listed. One group
// more than needed is looked at, so that a tie at the last distance is
// settled by identifier.
std::vector<SimilarSurface> similar_surfaces(const NeighbourIndex& index, std::uint32_t group,
                                             const std::vector<std::vector<SurveyRow*>>& groups) {
  std::vector<SimilarSurface> similar;
  for (const Neighbour& neighbour : index.nearest(group, kSimilarSurfaces + 1)) {
    for (const SurveyRow* member : groups[neighbour.index]) {
      similar.push_back({member->did, round_distance(neighbour.distance)});
    }
  }
  std::ranges::sort(similar, [](const SimilarSurface& a, const SimilarSurface& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.did < b.did;
  });
  if (similar.size() > kSimilarSurfaces) similar.resize(kSimilarSurfaces);
  return similar;
}

}  // namespace

void attach_likeness(std::span<SurveyRow> rows, unsigned jobs) {
  const std::vector<std::vector<SurveyRow*>> groups = identical_pictures(rows);
  std::vector<AppearanceDescriptor> descriptors;
  descriptors.reserve(groups.size());
  for (const auto& group : groups) descriptors.push_back(group.front()->facts->appearance);
  const NeighbourIndex index = NeighbourIndex::build(descriptors);

  parallel_for(groups.size(), jobs, [&](unsigned /*worker*/, std::size_t g) {
    const auto& members = groups[g];
    const std::vector<SimilarSurface> similar = similar_surfaces(index, static_cast<std::uint32_t>(g), groups);
    for (SurveyRow* member : members) {
      member->likeness = Likeness{.group = members.front()->did,
                                  .group_size = static_cast<std::uint32_t>(members.size()),
                                  .similar = similar};
    }
  });
}

}  // namespace tarnvale::workbench
