// The rule that turns decided surfaces into a suggestion for an undecided
// one: its group first, then a vote of its decided look-alikes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tarnvale/dat/learned_suggestion.hpp"

namespace tarnvale {
namespace {

constexpr std::uint32_t kSelf = 0x08000010;
constexpr std::uint32_t kA = 0x08000001, kB = 0x08000002, kC = 0x08000003, kD = 0x08000004;

struct Case {
  const char* what;
  std::vector<std::uint32_t> group;  // the surface's group, itself included
  std::vector<SimilarSurface> similar;
  Decisions decided;
  std::optional<LearnedSuggestion> expected;
};

// Weights by hand: 1 / (1 + (d / 0.5)^2) is 0.862069 at 0.2, 0.609756 at
// 0.4, 0.409836 at 0.6 and 1 at 0.
const std::vector<Case> kCases = {
    {"the lowest decided member of the group, even against closer votes",
     {kSelf, kC, kB},
     {{kA, 0.0}},
     {{kC, "Stone"}, {kB, "Wood"}, {kA, "Metal"}},
     LearnedSuggestion{"Wood", 1.0, kB}},
    {"a vote weighted by closeness: Stone (0.2, 0.6) outweighs Wood (0.4)",
     {kSelf},
     {{kA, 0.2}, {kB, 0.4}, {kC, 0.6}, {kD, 0.8}},
     {{kA, "Stone"}, {kB, "Wood"}, {kC, "Stone"}},
     // 1.271905 / (1.881661 + 0.5) = 0.534
     LearnedSuggestion{"Stone", 0.53, kA}},
    {"a far majority outweighs one near voter",
     {kSelf},
     {{kA, 0.1}, {kB, 0.2}, {kC, 0.2}, {kD, 0.2}},
     {{kA, "Glass"}, {kB, "Sand"}, {kC, "Sand"}, {kD, "Sand"}},
     // Sand 2.586207, Glass 0.961538: 2.586207 / (3.547745 + 0.5) = 0.639
     LearnedSuggestion{"Sand", 0.64, kB}},
    {"a tie goes to the category whose nearest voter comes first",
     {kSelf},
     {{kB, 0.0}, {kA, 0.0}},
     {{kA, "Stone"}, {kB, "Wood"}},
     // 1 / (2 + 0.5) = 0.4, just sure enough to be shown
     LearnedSuggestion{"Wood", 0.4, kB}},
    {"a vote with less than 0.4 of the evidence is no suggestion",
     {kSelf},
     {{kB, 0.4}, {kA, 0.4}},
     {{kA, "Stone"}, {kB, "Wood"}},
     // 0.609756 / (1.219512 + 0.5) = 0.35
     std::nullopt},
    {"one identical-looking voter is not yet sure",
     {kSelf},
     {{kA, 0.0}},
     {{kA, "Snow"}},
     LearnedSuggestion{"Snow", 0.67, kA}},
    {"several close agreeing voters are",
     {kSelf},
     {{kA, 0.0}, {kB, 0.0}, {kC, 0.1}},
     {{kA, "Snow"}, {kB, "Snow"}, {kC, "Snow"}},
     // 2.961538 / 3.461538 = 0.856
     LearnedSuggestion{"Snow", 0.86, kA}},
    {"no decided neighbour", {kSelf, kB}, {{kA, 0.2}, {kC, 0.4}}, {{kD, "Stone"}}, std::nullopt},
    {"no neighbours at all", {kSelf}, {}, {}, std::nullopt},
    {"a surface that is itself decided", {kSelf, kA}, {{kB, 0.2}}, {{kSelf, "Lava"}, {kA, "Stone"}, {kB, "Stone"}},
     std::nullopt},
};

TEST(LearnedSuggestion, Cases) {
  for (const Case& c : kCases) {
    const auto learned = learn_suggestion(kSelf, c.group, c.similar, c.decided);
    ASSERT_EQ(learned.has_value(), c.expected.has_value()) << c.what;
    if (!learned) continue;
    EXPECT_EQ(learned->category, c.expected->category) << c.what;
    EXPECT_DOUBLE_EQ(learned->confidence, c.expected->confidence) << c.what;
    EXPECT_EQ(learned->from, c.expected->from) << c.what;
  }
}

TEST(LearnedSuggestion, DistancesAreRoundedToWhatTheirTextReadsBackAs) {
  // The page reads "0.1235" from the survey's text: the same double.
  EXPECT_EQ(round_distance(0.12345678f), 0.1235);
  EXPECT_EQ(round_distance(0.00004f), 0.0);
  EXPECT_EQ(round_distance(1.5f), 1.5);
}

}  // namespace
}  // namespace tarnvale
