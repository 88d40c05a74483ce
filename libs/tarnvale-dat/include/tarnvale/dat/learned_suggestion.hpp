#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarnvale {

// A surface near another one in appearance, as a survey lists it: the
// distance is rounded to four decimals, so that a page reading the survey's
// text gets the very same number.
struct SimilarSurface {
  std::uint32_t did = 0;
  double distance = 0;
};

double round_distance(float distance);

// A category proposed for an undecided surface from the surfaces a reviewer
// has decided (the override table plus, on the contact sheet, the edits).
struct LearnedSuggestion {
  std::string category;
  double confidence = 0;  // 0 to 1, two decimals
  std::optional<std::uint32_t> from;  // the decided surface it follows; none when the model's prior alone carries it
};

// A material model's probabilities for a surface, category by category in
// the model's order, as the survey rounds them (four decimals).
using ModelPrior = std::vector<std::pair<std::string, double>>;

// What an archive's decisions teach about a material model: for each of its
// categories, the decided categories of the surfaces it named so. A prior is
// calibrated by it: each category m the model gives probability p(m) passes
// that on to the categories its surfaces turned out to be,
//   q(t) = sum over m of p(m) (n[m][t] + alpha [t = m]) / (n[m] + alpha),
// so that a model that calls this archive's metal "Stone" learns to say
// "Metal", and a team's own categories ("Glass") are learned too. alpha
// (kCalibrationStrength) is how many decisions the model's own word weighs.
// The calibrated prior lists the model's categories in its order, each
// followed, where first met, by the categories decided for it, by name.
class ModelCalibration {
 public:
  void add(const std::string& model_category, const std::string& decided);
  ModelPrior calibrate(const ModelPrior& prior) const;
  bool empty() const { return counts_.empty(); }

 private:
  std::map<std::string, std::map<std::string, std::uint32_t>> counts_;
};

// The rule, which the contact sheet's script repeats step for step (its
// constants come from here through the page's data):
// 1. A decided surface learns nothing.
// 2. If a member of its group (identical pictures) is decided, that member's
//    category with confidence 1; among several, the lowest identifier.
// 3. Otherwise every decided surface among its similar ones votes for its
//    category with the weight 1 / (1 + (distance / kLearnedDistanceScale)^2),
//    summed in list order; then, when the surface has a calibrated prior and
//    something is decided, the prior votes for each of its categories with
//    kLearnedModelWeight times its probability, in its order. The heaviest
//    category wins; on a tie, the first to get a vote. The confidence is the
//    winner's weight over all the votes' weight plus kLearnedPrior (one close
//    vote is not yet certain; several agreeing ones are), rounded to two
//    decimals (floor(100 c + 0.5) / 100). It follows the winner's nearest
//    voter, if it has one. A rounded confidence under
//    kLearnedMinimumConfidence is no suggestion: a winner with less than
//    that share of the evidence is a guess, and the model's own category (or
//    the heuristic's) is a better one to show.
// 4. Otherwise nothing.
// These constants were chosen with a simulated review of five games' art
// (bench/review), each reviewed with a model that had never seen it.
inline constexpr double kLearnedDistanceScale = 0.5;
inline constexpr double kLearnedPrior = 0.5;
inline constexpr double kLearnedMinimumConfidence = 0.4;
inline constexpr double kLearnedModelWeight = 1.0;
inline constexpr double kCalibrationStrength = 5.0;
// Learned suggestions this sure go into the learned table.
inline constexpr double kLearnedTableConfidence = 0.8;

using Decisions = std::unordered_map<std::uint32_t, std::string>;

// prior: the surface's calibrated prior, or null without a model.
std::optional<LearnedSuggestion> learn_suggestion(std::uint32_t did, std::span<const std::uint32_t> group_members,
                                                  std::span<const SimilarSurface> similar, const Decisions& decided,
                                                  const ModelPrior* prior = nullptr);

}  // namespace tarnvale
