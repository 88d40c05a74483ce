/*
 * Attaches the material model's opinion to each survey row that decoded to an image.
 * attach_model_opinions collects those rows and their features, predicts them all in one call,
 * then pairs each prediction back with its row by position. model_opinion labels every probability
 * with the model's category name and picks the most probable one as the category.
 */
#include "tarnvale/workbench/model/model_opinions.hpp"

#include <cmath>
#include <vector>

#include "tarnvale/workbench/model/decided_surfaces.hpp"

namespace tarnvale::workbench {

namespace {

// Rounds half up at a given scale: rounded(0.123456, 10000) is 0.1235, and confidences are kept to
// two decimals.
double rounded(double value, double scale) { return std::floor(value * scale + 0.5) / scale; }

}  // namespace

MaterialFeatures material_features_of(const SurfaceFacts& facts) { return material_features(material_inputs(facts)); }

ModelOpinion model_opinion(const MaterialModel& model, std::span<const float> probabilities) {
  ModelOpinion opinion;
  for (std::size_t c = 0; c < probabilities.size(); ++c) {
    opinion.probabilities.emplace_back(model.categories()[c], rounded(probabilities[c], 10000));
  }
  const ModelProposal best = most_probable(probabilities);
  opinion.category = model.categories()[best.category];
  opinion.confidence = rounded(best.probability, 100);
  return opinion;
}

void attach_model_opinions(std::span<SurveyRow> rows, const MaterialModel& model, unsigned jobs) {
  std::vector<SurveyRow*> judged;
  std::vector<MaterialFeatures> features;
  for (SurveyRow& row : rows) {
    if (!row.facts || !row.facts->has_image()) continue;
    judged.push_back(&row);
    features.push_back(material_features_of(*row.facts));
  }
  const std::vector<std::vector<float>> predicted = model.predict(features, jobs);
  for (std::size_t i = 0; i < judged.size(); ++i) judged[i]->model = model_opinion(model, predicted[i]);
}

}  // namespace tarnvale::workbench
