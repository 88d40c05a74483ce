// The rule that turns decided surfaces into a suggestion for an undecided
// one: its group first, then a vote of its decided look-alikes and its
// model's calibrated prior; and the calibration itself.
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
  std::optional<ModelPrior> prior = std::nullopt;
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
    // With a prior, which votes with its probabilities (kLearnedModelWeight 1).
    {"the prior outweighs one far voter: nobody decided carries the winner",
     {kSelf},
     {{kA, 0.6}},
     {{kA, "Wood"}},
     // Stone 0.9, Wood 0.409836 + 0.1: 0.9 / (1.409836 + 0.5) = 0.471
     LearnedSuggestion{"Stone", 0.47, std::nullopt},
     ModelPrior{{"Stone", 0.9}, {"Wood", 0.1}}},
    {"the prior agrees with a close voter, which it follows",
     {kSelf},
     {{kA, 0.0}},
     {{kA, "Snow"}},
     // 1.8 / (2 + 0.5) = 0.72
     LearnedSuggestion{"Snow", 0.72, kA},
     ModelPrior{{"Snow", 0.8}, {"Stone", 0.2}}},
    {"the prior alone, once anything in the archive is decided",
     {kSelf},
     {{kB, 0.2}},
     {{kD, "Stone"}},
     // 0.7 / (1 + 0.5) = 0.467
     LearnedSuggestion{"Lava", 0.47, std::nullopt},
     ModelPrior{{"Lava", 0.7}, {"Stone", 0.3}}},
    {"a prior with nothing decided anywhere says nothing", {kSelf}, {}, {}, std::nullopt, ModelPrior{{"Lava", 1.0}}},
    {"an unsure prior alone is no suggestion",
     {kSelf},
     {},
     {{kD, "Stone"}},
     std::nullopt,  // 0.5 / 1.5 = 0.33
     ModelPrior{{"Lava", 0.5}, {"Stone", 0.5}}},
    {"a decided twin outweighs any prior", {kSelf, kC}, {}, {{kC, "Wood"}}, LearnedSuggestion{"Wood", 1.0, kC},
     ModelPrior{{"Stone", 1.0}}},
};

TEST(LearnedSuggestion, Cases) {
  for (const Case& c : kCases) {
    const auto learned = learn_suggestion(kSelf, c.group, c.similar, c.decided, c.prior ? &*c.prior : nullptr);
    ASSERT_EQ(learned.has_value(), c.expected.has_value()) << c.what;
    if (!learned) continue;
    EXPECT_EQ(learned->category, c.expected->category) << c.what;
    EXPECT_DOUBLE_EQ(learned->confidence, c.expected->confidence) << c.what;
    EXPECT_EQ(learned->from, c.expected->from) << c.what;
  }
}

// Three surfaces the model called Stone were decided Metal and one Stone; one
// it called Lava was decided Glass (kCalibrationStrength 5). Each category
// passes its probability on in those shares, its own word weighing 5.
TEST(LearnedSuggestion, TheCalibrationPassesEachCategorysProbabilityOnToWhatItTurnedOutToBe) {
  const ModelPrior prior = {{"Lava", 0.2}, {"Stone", 0.8}};
  ModelCalibration calibration;
  EXPECT_EQ(calibration.calibrate(prior), prior);
  for (int i = 0; i < 3; ++i) calibration.add("Stone", "Metal");
  calibration.add("Stone", "Stone");
  calibration.add("Lava", "Glass");
  const ModelPrior calibrated = calibration.calibrate(prior);
  const std::vector<std::string> order = {"Lava", "Glass", "Stone", "Metal"};
  const std::vector<double> expected = {0.2 * 5 / 6, 0.2 / 6, 0.8 * 5 / 9 + 0.8 / 9, 0.8 * 3 / 9};
  ASSERT_EQ(calibrated.size(), order.size());
  double total = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(calibrated[i].first, order[i]);
    EXPECT_NEAR(calibrated[i].second, expected[i], 1e-12) << order[i];
    total += calibrated[i].second;
  }
  EXPECT_NEAR(total, 1.0, 1e-12);
}

TEST(LearnedSuggestion, DistancesAreRoundedToWhatTheirTextReadsBackAs) {
  // The page reads "0.1235" from the survey's text: the same double.
  EXPECT_EQ(round_distance(0.12345678f), 0.1235);
  EXPECT_EQ(round_distance(0.00004f), 0.0);
  EXPECT_EQ(round_distance(1.5f), 1.5);
}

}  // namespace
}  // namespace tarnvale
