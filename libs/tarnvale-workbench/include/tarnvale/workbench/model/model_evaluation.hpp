#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tarnvale::workbench {

// One decided surface as a model and the heuristic saw it.
struct EvaluatedSurface {
  std::string decided;
  std::string model;      // the model's most probable category
  float model_probability = 0;
  std::string heuristic;  // the heuristic's category
};

// How often one proposer names the decided category: overall, with each
// category weighing the same (balanced), and per category.
struct ProposerScore {
  double accuracy = 0;
  double balanced_accuracy = 0;
  std::vector<std::size_t> right;  // per category of ModelEvaluation::categories
  // confusion[decided][proposed], both indices into ModelEvaluation::labels
  std::vector<std::vector<std::size_t>> confusion;
};

// The model's accuracy on the surfaces where its probability is at least a
// threshold, and the share of surfaces that is.
struct SureAccuracy {
  double threshold = 0;
  double accuracy = 0;  // 0 when no surface is that sure
  double share = 0;
  std::size_t surfaces = 0;
};
inline constexpr std::array<double, 3> kSureThresholds = {0.5, 0.6, 0.8};

struct ModelEvaluation {
  std::size_t surfaces = 0;
  std::vector<std::string> categories;  // the decided categories, in byte order
  std::vector<std::size_t> decided;     // surfaces per category
  std::vector<std::string> labels;      // every category decided or proposed, in byte order
  ProposerScore model;
  ProposerScore heuristic;
  std::vector<SureAccuracy> sure;
};

ModelEvaluation evaluate_proposals(const std::vector<EvaluatedSurface>& surfaces);

// The figures as text for a terminal, and as one JSON object.
std::string evaluation_text(const ModelEvaluation& evaluation);
std::string evaluation_json(const ModelEvaluation& evaluation);

}  // namespace tarnvale::workbench
