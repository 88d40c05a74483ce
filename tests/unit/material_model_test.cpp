// The material model: trained on labelled pictures it names their kind on
// pictures it has not seen; its file reads back to the same predictions,
// training and prediction give the same numbers every time, and every
// damaged or foreign file is a clear error.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "tarnvale/dat/default_material_model.hpp"
#include "tarnvale/dat/material_model.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

// A noisy picture around a base colour: reddish, greenish or bluish kinds
// that the trees can tell apart by colour alone.
MaterialFeatures noisy_picture(std::array<int, 3> base, std::mt19937& random) {
  constexpr std::uint32_t side = 16;
  std::vector<std::uint8_t> rgba;
  std::uniform_int_distribution<int> noise(-40, 40);
  for (std::uint32_t i = 0; i < side * side; ++i) {
    for (int c : base) rgba.push_back(static_cast<std::uint8_t>(std::clamp(c + noise(random), 0, 255)));
    rgba.push_back(255);
  }
  MaterialInputs inputs;
  inputs.appearance = describe_appearance(rgba, side, side);
  inputs.stats = compute_stats(rgba, side, side);
  inputs.heuristic = classify(inputs.stats, 0);
  return material_features(inputs);
}

std::vector<LabelledSurface> labelled(std::uint32_t seed, std::size_t each) {
  std::mt19937 random(seed);
  const std::pair<const char*, std::array<int, 3>> kinds[] = {
      {"Lava", {200, 60, 30}}, {"Foliage", {50, 160, 60}}, {"Water", {40, 80, 190}}};
  std::vector<LabelledSurface> out;
  for (std::size_t i = 0; i < each; ++i) {
    for (const auto& [category, base] : kinds) {
      out.push_back({noisy_picture(base, random), category, i % 2 ? "odd" : "even"});
    }
  }
  return out;
}

const MaterialModel& trained() {
  static const MaterialModel model = *MaterialModel::train(labelled(1, 20));
  return model;
}

TEST(MaterialModel, NamesTheKindOfPicturesItHasNotSeenAndTellsWhatItLearnedFrom) {
  const MaterialModel& model = trained();
  EXPECT_EQ(model.categories(), (std::vector<std::string>{"Foliage", "Lava", "Water"}));
  ASSERT_EQ(model.sources().size(), 2u);
  EXPECT_EQ(model.sources()[0].name, "even");
  EXPECT_EQ(model.sources()[0].counts, (std::vector<std::uint32_t>{10, 10, 10}));
  ASSERT_TRUE(model.held_out_accuracy().has_value());
  EXPECT_GE(*model.held_out_accuracy(), 0.9);
  ASSERT_TRUE(model.sources()[1].held_out_accuracy.has_value());

  const std::vector<LabelledSurface> unseen = labelled(2, 5);
  std::vector<MaterialFeatures> features;
  for (const auto& s : unseen) features.push_back(s.features);
  const auto probabilities = model.predict(features);
  ASSERT_EQ(probabilities.size(), unseen.size());
  for (std::size_t i = 0; i < unseen.size(); ++i) {
    ASSERT_EQ(probabilities[i].size(), 3u);
    float sum = 0;
    for (float p : probabilities[i]) sum += p;
    EXPECT_NEAR(sum, 1.0f, 1e-4f);
    EXPECT_EQ(model.categories()[most_probable(probabilities[i]).category], unseen[i].category) << i;
  }
}

TEST(MaterialModel, OneSourceHasNoHeldOutAccuracy) {
  auto surfaces = labelled(3, 4);
  for (auto& s : surfaces) s.source = "team table";
  const auto model = MaterialModel::train(surfaces);
  ASSERT_TRUE(model) << model.error();
  EXPECT_FALSE(model->held_out_accuracy().has_value());
  EXPECT_FALSE(model->sources()[0].held_out_accuracy.has_value());
}

TEST(MaterialModel, TrainingAndPredictionGiveTheSameNumbersEveryTimeAndReadBackFromTheFile) {
  const auto again = MaterialModel::train(labelled(1, 20));
  ASSERT_TRUE(again);
  const std::vector<std::uint8_t> bytes = trained().to_bytes();
  EXPECT_EQ(again->to_bytes(), bytes);

  testing::TempDir dir;
  ASSERT_TRUE(trained().save(dir / "m.model"));
  const auto loaded = MaterialModel::load(dir / "m.model");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->to_bytes(), bytes);
  EXPECT_EQ(loaded->categories(), trained().categories());
  EXPECT_EQ(loaded->held_out_accuracy(), trained().held_out_accuracy());
  EXPECT_EQ(loaded->sources()[1].counts, trained().sources()[1].counts);

  std::vector<MaterialFeatures> features;
  for (const auto& s : labelled(4, 30)) features.push_back(s.features);
  const auto one = trained().predict(features, 1);
  EXPECT_EQ(loaded->predict(features, 1), one);
  EXPECT_EQ(loaded->predict(features, 3), one);
}

// A team whose table calls the reddish pictures "Water" (and agrees with the
// model on a few greenish ones) trains from the model: the new one says so
// too, keeps the model's categories, its sources before the team's, and its
// word on the bluish pictures that the table never shows.
TEST(MaterialModel, AModelTrainedFromAnotherKeepsWhatItKnowsAndLearnsWhatTheTableAdds) {
  std::vector<LabelledSurface> table;
  std::size_t greenish_in_table = 0;
  for (LabelledSurface s : labelled(7, 15)) {
    if (s.category == "Water" || (s.category == "Foliage" && ++greenish_in_table > 3)) continue;
    if (s.category == "Lava") s.category = "Water";
    s.source = "team";
    table.push_back(s);
  }
  const auto from = MaterialModel::train(table, &trained());
  ASSERT_TRUE(from) << from.error();
  EXPECT_EQ(from->categories(), trained().categories());
  ASSERT_EQ(from->sources().size(), 3u);
  EXPECT_EQ(from->sources()[2].name, "team");
  EXPECT_EQ(from->sources()[2].counts, (std::vector<std::uint32_t>{3, 0, 15}));
  EXPECT_EQ(MaterialModel::train(table, &trained())->to_bytes(), from->to_bytes());
  // Trained on the table alone, a model knows only what the table names.
  EXPECT_EQ(MaterialModel::train(table)->categories(), (std::vector<std::string>{"Foliage", "Water"}));

  std::map<std::string, std::pair<int, int>> named;  // the label -> (as expected, pictures)
  const std::map<std::string, std::string> expected = {{"Lava", "Water"}, {"Foliage", "Foliage"}, {"Water", "Water"}};
  for (const LabelledSurface& s : labelled(8, 10)) {
    const auto p = from->predict(std::span(&s.features, 1)).front();
    auto& [right, total] = named[s.category];
    right += from->categories()[most_probable(p).category] == expected.at(s.category);
    ++total;
  }
  for (const auto& [label, counts] : named) EXPECT_GE(counts.first * 10, counts.second * 8) << label;

  table.front().category = "Glass";
  const auto unknown = MaterialModel::train(table, &trained());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "the surfaces name categories that the model it starts from does not know: Glass");
}

TEST(MaterialModel, TheBuiltInModelIsTheCommittedFile) {
  const auto committed = MaterialModel::load(TARNVALE_DEFAULT_MODEL);
  ASSERT_TRUE(committed) << committed.error();
  EXPECT_EQ(default_material_model().to_bytes(), committed->to_bytes());
}

TEST(MaterialModel, TrainingRefusesWhatNoModelCanLearn) {
  EXPECT_EQ(MaterialModel::train({}).error(), "no labelled surfaces to learn from");
  auto one = labelled(5, 2);
  for (auto& s : one) s.category = "Stone";
  EXPECT_EQ(MaterialModel::train(one).error(), "the surfaces name only one category; a model needs two");
  auto bad = labelled(5, 2);
  bad[1].category = "Stone ";
  EXPECT_EQ(MaterialModel::train(bad).error(), "the category \"Stone \" ends with a blank");
}

// The file with its checksum made right again after a change, so that the
// change reaches the fields behind it.
std::vector<std::uint8_t> resealed(std::vector<std::uint8_t> bytes) {
  const std::uint64_t sum = XXH3_64bits(bytes.data(), bytes.size() - 8);
  std::memcpy(bytes.data() + bytes.size() - 8, &sum, 8);
  return bytes;
}

// Where the first tree's root node starts in a model's file: after the
// magic, version, input count, the categories, the sources, the pooled
// accuracy, the tree count, and the first tree's category and node count.
std::size_t first_node_offset(const MaterialModel& model) {
  std::size_t at = 8 + 4 + 4 + 4;
  for (const auto& c : model.categories()) at += 1 + c.size();
  at += 4;
  for (const auto& s : model.sources()) at += 1 + s.name.size() + 4 * s.counts.size() + 9;
  return at + 9 + 4 + 4 + 4;
}

TEST(MaterialModel, DamagedTruncatedAndForeignFilesAreClearErrors) {
  const std::vector<std::uint8_t> good = trained().to_bytes();
  const std::string prefix = "m.model is not a usable material model: ";
  auto with = [&](std::size_t at, std::uint8_t value) {
    auto b = good;
    b[at] = value;
    return b;
  };
  auto first = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
  const std::uint32_t version = 2;
  auto other_version = good;
  std::memcpy(other_version.data() + 8, &version, 4);
  // Category count 1 instead of 3, and an input count of another build.
  auto one_category = with(16, 1);
  auto other_inputs = with(12, 7);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "it is not a material model file"},
      {"a PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0}, "it is not a material model file"},
      {"the magic alone", first(8), "it is truncated"},
      {"another version", other_version, "it is of version 2; this build reads version 1"},
      {"cut in the middle", first(good.size() / 2), "it is damaged or truncated (its checksum does not match)"},
      {"last byte gone", first(good.size() - 1), "it is damaged or truncated (its checksum does not match)"},
      {"one byte of the trees flipped", with(good.size() - 100, good[good.size() - 100] ^ 0x10),
       "it is damaged or truncated (its checksum does not match)"},
      {"one category", resealed(one_category), "it has 1 categories"},
      {"other inputs", resealed(other_inputs), "its trees read 7 inputs; this build gives 102"},
  };
  for (const Case& c : cases) {
    const auto model = MaterialModel::from_bytes(c.bytes, "m.model");
    ASSERT_FALSE(model) << c.what;
    EXPECT_EQ(model.error(), prefix + c.error) << c.what;
  }
  // Trees that never end or read what is not there, sealed as if this
  // program had written them: the first node of the first tree changed.
  const std::size_t node = first_node_offset(trained());
  std::int32_t root_left = 0;
  std::memcpy(&root_left, good.data() + node, 4);
  const auto forged = [&](std::size_t field, std::int32_t value) {
    auto b = good;
    std::memcpy(b.data() + node + field, &value, 4);
    return resealed(b);
  };
  const std::vector<Case> trees = {
      {"a branch back to the root", forged(0, 0), "a tree's branch points outside it or backwards"},
      {"a branch past the tree", forged(4, 1 << 20), "a tree's branch points outside it or backwards"},
      {"an input that is not there", forged(8, 102), "a tree reads an input that is not there"},
      {"both branches to one node", forged(4, root_left), "a tree's node is reached from two branches"},
  };
  for (const Case& c : trees) {
    const auto model = MaterialModel::from_bytes(c.bytes, "m.model");
    ASSERT_FALSE(model) << c.what;
    EXPECT_EQ(model.error(), prefix + c.error) << c.what;
  }

  testing::TempDir dir;
  const auto missing = MaterialModel::load(dir / "none.model");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("cannot read the material model " + (dir / "none.model").string()))
      << missing.error();
}

}  // namespace
}  // namespace tarnvale
