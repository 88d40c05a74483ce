// The figures of `model evaluate`, on a handful of surfaces counted by hand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tarnvale/workbench/model/model_evaluation.hpp"

namespace tarnvale::workbench {
namespace {

// Four Stone (the model names three, the heuristic one), one Wood (both
// wrong; the heuristic says Generic, a category nobody decided).
const std::vector<EvaluatedSurface> kSurfaces = {
    {"Stone", "Stone", 0.9f, "Stone"}, {"Stone", "Stone", 0.7f, "Wood"},  {"Stone", "Stone", 0.55f, "Wood"},
    {"Stone", "Wood", 0.4f, "Wood"},   {"Wood", "Stone", 0.85f, "Generic"},
};

TEST(ModelEvaluation, CountsAccuracyPerCategoryConfusionAndSureShares) {
  const ModelEvaluation e = evaluate_proposals(kSurfaces);
  EXPECT_EQ(e.surfaces, 5u);
  EXPECT_EQ(e.categories, (std::vector<std::string>{"Stone", "Wood"}));
  EXPECT_EQ(e.labels, (std::vector<std::string>{"Generic", "Stone", "Wood"}));
  EXPECT_EQ(e.decided, (std::vector<std::size_t>{4, 1}));
  EXPECT_DOUBLE_EQ(e.model.accuracy, 3.0 / 5);
  EXPECT_DOUBLE_EQ(e.model.balanced_accuracy, (3.0 / 4 + 0.0) / 2);
  EXPECT_DOUBLE_EQ(e.heuristic.accuracy, 1.0 / 5);
  EXPECT_DOUBLE_EQ(e.heuristic.balanced_accuracy, (1.0 / 4) / 2);
  EXPECT_EQ(e.model.right, (std::vector<std::size_t>{3, 0}));
  // Rows decided, columns proposed, over Generic, Stone, Wood.
  EXPECT_EQ(e.model.confusion, (std::vector<std::vector<std::size_t>>{{0, 0, 0}, {0, 3, 1}, {0, 1, 0}}));
  EXPECT_EQ(e.heuristic.confusion, (std::vector<std::vector<std::size_t>>{{0, 0, 0}, {0, 1, 3}, {1, 0, 0}}));
  // At 0.5: four surfaces, three right; at 0.6: three, two right; at 0.8: two, one right.
  ASSERT_EQ(e.sure.size(), 3u);
  EXPECT_EQ(e.sure[0].surfaces, 4u);
  EXPECT_DOUBLE_EQ(e.sure[0].accuracy, 3.0 / 4);
  EXPECT_DOUBLE_EQ(e.sure[1].share, 3.0 / 5);
  EXPECT_DOUBLE_EQ(e.sure[1].accuracy, 2.0 / 3);
  EXPECT_EQ(e.sure[2].surfaces, 2u);
  EXPECT_DOUBLE_EQ(e.sure[2].accuracy, 1.0 / 2);
}

TEST(ModelEvaluation, TextAndJsonTellTheSameFigures) {
  const ModelEvaluation e = evaluate_proposals(kSurfaces);
  const std::string text = evaluation_text(e);
  EXPECT_NE(text.find("Accuracy                0.60       0.20\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Balanced accuracy       0.38       0.12\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  Stone                4      0.75       0.25\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  probability 0.6 or more: accuracy 0.67 on 0.60 of the surfaces (3)\n"), std::string::npos)
      << text;
  const auto json = nlohmann::json::parse(evaluation_json(e));
  EXPECT_EQ(json["surfaces"], 5);
  EXPECT_DOUBLE_EQ(json["model"]["accuracy"].get<double>(), 0.6);
  EXPECT_EQ(json["model"]["per_category"]["Stone"]["right"], 3);
  EXPECT_EQ(json["heuristic"]["confusion"][2][0], 1);
  EXPECT_EQ(json["sure"][2]["surfaces"], 2);
}

TEST(ModelEvaluation, NoSurfacesGiveZerosNotDivisionsByZero) {
  const ModelEvaluation e = evaluate_proposals({});
  EXPECT_EQ(e.model.accuracy, 0.0);
  EXPECT_EQ(e.model.balanced_accuracy, 0.0);
  EXPECT_EQ(e.sure[0].accuracy, 0.0);
  EXPECT_EQ(e.sure[0].share, 0.0);
}

}  // namespace
}  // namespace tarnvale::workbench
