#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "tree_ensemble.hpp"

namespace tarnvale {

struct BoostingSettings {
  unsigned rounds = 0;
  unsigned max_depth = 0;
  double learning_rate = 0;
  double min_child_weight = 0;
  double lambda = 0;
};

// Gradient boosting by the learning library: rows row-major with `columns`
// numbers, a class below `classes` and a weight per row; with base margins
// (`classes` scores per row, another ensemble's margins), the trees learn
// what to add to them. Deterministic: no
// row or column sampling and one thread, so the same rows give the same
// trees on every machine of one architecture.
std::expected<TreeEnsemble, std::string> train_boosted_trees(std::span<const float> rows, std::size_t columns,
                                                             std::span<const float> labels,
                                                             std::span<const float> weights, std::size_t classes,
                                                             const BoostingSettings& settings,
                                                             std::span<const float> base_margins = {});

}  // namespace tarnvale
