/*
 * Suggests a category for an undecided surface from decisions already made. A decided member of
 * its group wins outright with confidence 1. Otherwise similar surfaces vote, weighted by
 * distance, optionally joined by a model's prior. The vote gives the heaviest category's share of
 * all weight, rounded to two decimals and dropped below a minimum. ModelCalibration counts how
 * decisions turned out for each model category and reshapes a prior toward them.
 */
#include "tarnvale/dat/learned_suggestion.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnvale {

namespace {

// floor(100 c + 0.5) / 100, as the page's script computes it.
double two_decimals(double value) { return std::floor(value * 100 + 0.5) / 100; }

// The lowest-numbered decided member other than the surface itself gives the category, so the
// order of members does not matter.
std::optional<LearnedSuggestion> from_group(std::uint32_t did, std::span<const std::uint32_t> members,
                                            const Decisions& decided) {
  std::optional<std::uint32_t> lowest;
  for (std::uint32_t member : members) {
    if (member != did && decided.contains(member) && (!lowest || member < *lowest)) lowest = member;
  }
  if (!lowest) return std::nullopt;
  return LearnedSuggestion{decided.at(*lowest), 1.0, *lowest};
}

struct Vote {
  std::string category;
  double weight = 0;
  std::optional<std::uint32_t> nearest;  // the first voter in list order; none for the prior's alone
};

std::optional<LearnedSuggestion> from_votes(std::span<const SimilarSurface> similar, const Decisions& decided,
                                            const ModelPrior* prior) {
  std::vector<Vote> votes;  // in the order of each category's nearest voter
  double total = 0;
  for (const SimilarSurface& neighbour : similar) {
    const auto decision = decided.find(neighbour.did);
    if (decision == decided.end()) continue;
    // Weight falls off with distance: at kLearnedDistanceScale, q is 1 and the weight is 1/2; at
    // twice that distance, the weight is 1/5.
    const double q = neighbour.distance / kLearnedDistanceScale;
    const double weight = 1 / (1 + q * q);
    auto vote = std::ranges::find(votes, decision->second, &Vote::category);
    // Votes keep first-seen order, so a category's nearest voter is the first neighbour in similar
    // that voted for it.
    if (vote == votes.end()) vote = votes.insert(votes.end(), Vote{decision->second, 0, neighbour.did});
    vote->weight += weight;
    total += weight;
  }
  // The prior joins only when at least one decision exists, each probability scaled by
  // kLearnedModelWeight.
  if (prior && !decided.empty()) {
    for (const auto& [category, probability] : *prior) {
      const double weight = kLearnedModelWeight * probability;
      auto vote = std::ranges::find(votes, category, &Vote::category);
      if (vote == votes.end()) vote = votes.insert(votes.end(), Vote{category, 0, std::nullopt});
      vote->weight += weight;
      total += weight;
    }
  }
  if (votes.empty()) return std::nullopt;
  // The first of the heaviest: on a tie, the category whose nearest voter came first.
  const Vote* winner = &votes.front();
  for (const Vote& vote : votes) {
    // Strictly greater, so a later vote of equal weight never displaces an earlier one.
    if (vote.weight > winner->weight) winner = &vote;
  }
  // kLearnedPrior keeps confidence low when little weight was cast: one neighbour at distance 0
  // with no prior gives 1 / (1 + kLearnedPrior).
  const double confidence = two_decimals(winner->weight / (total + kLearnedPrior));
  if (confidence < kLearnedMinimumConfidence) return std::nullopt;
  return LearnedSuggestion{winner->category, confidence, winner->nearest};
}

}  // namespace

// Rounds to four decimals by adding half a unit and flooring, with the float widened to double
// first.
double round_distance(float distance) { return std::floor(double{distance} * 10000 + 0.5) / 10000; }

std::optional<LearnedSuggestion> learn_suggestion(std::uint32_t did, std::span<const std::uint32_t> group_members,
                                                  std::span<const SimilarSurface> similar, const Decisions& decided,
                                                  const ModelPrior* prior) {
  // An already decided surface gets no suggestion, even if its group or neighbours would give one.
  if (decided.contains(did)) return std::nullopt;
  if (auto learned = from_group(did, group_members, decided)) return learned;
  return from_votes(similar, decided, prior);
}

// Counts, for each category the model proposed, how often each category was actually decided.
void ModelCalibration::add(const std::string& model_category, const std::string& decided) {
  ++counts_[model_category][decided];
}

ModelPrior ModelCalibration::calibrate(const ModelPrior& prior) const {
  ModelPrior calibrated;
  auto add = [&calibrated](const std::string& category, double weight) {
    auto entry = std::ranges::find(calibrated, category, &ModelPrior::value_type::first);
    if (entry == calibrated.end()) calibrated.emplace_back(category, weight);
    else entry->second += weight;
  };
  for (const auto& [category, probability] : prior) {
    const auto found = counts_.find(category);
    double decisions = 0;
    if (found != counts_.end()) {
      for (const auto& [decided, n] : found->second) decisions += n;
    }
    // A category keeps kCalibrationStrength / (decisions + kCalibrationStrength) of its
    // probability and spreads the rest over its decided categories by count, so its shares still
    // add up to its probability. If the strength were 2 and both of a category's 2 decisions were
    // "x", half would stay and half would go to "x". Shares that land on the same name are merged
    // by add.
    add(category, probability * kCalibrationStrength / (decisions + kCalibrationStrength));
    if (found == counts_.end()) continue;
    for (const auto& [decided, n] : found->second) add(decided, probability * n / (decisions + kCalibrationStrength));
  }
  return calibrated;
}

}  // namespace tarnvale
