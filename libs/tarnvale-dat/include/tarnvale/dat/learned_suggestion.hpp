#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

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
  std::uint32_t from = 0;  // the decided surface it follows
};

// The rule, which the contact sheet's script repeats step for step (its
// constants come from here through the page's data):
// 1. A decided surface learns nothing.
// 2. If a member of its group (identical pictures) is decided, that member's
//    category with confidence 1; among several, the lowest identifier.
// 3. Otherwise every decided surface among its similar ones votes for its
//    category with the weight 1 / (1 + (distance / kLearnedDistanceScale)^2),
//    summed in list order. The heaviest category wins; on a tie, the one whose
//    nearest voter comes first in the list. The confidence is the winner's
//    weight over all the votes' weight plus kLearnedPrior (one close vote is
//    not yet certain; several agreeing ones are), rounded to two decimals
//    (floor(100 c + 0.5) / 100). It follows the winner's nearest voter. A
//    rounded confidence under kLearnedMinimumConfidence is no suggestion: a
//    winner with less than that share of the evidence is a guess, and the
//    heuristic's category is a better one to show.
// 4. Otherwise nothing.
inline constexpr double kLearnedDistanceScale = 0.5;
inline constexpr double kLearnedPrior = 0.5;
inline constexpr double kLearnedMinimumConfidence = 0.4;
// Learned suggestions this sure go into the learned table.
inline constexpr double kLearnedTableConfidence = 0.8;

using Decisions = std::unordered_map<std::uint32_t, std::string>;

std::optional<LearnedSuggestion> learn_suggestion(std::uint32_t did, std::span<const std::uint32_t> group_members,
                                                  std::span<const SimilarSurface> similar, const Decisions& decided);

}  // namespace tarnvale
