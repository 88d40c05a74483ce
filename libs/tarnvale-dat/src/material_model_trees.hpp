#pragma once

#include "boosting.hpp"
#include "tarnvale/dat/material_model.hpp"
#include "tree_ensemble.hpp"

namespace tarnvale {

struct MaterialModel::Trees {
  TreeEnsemble ensemble;
  FlatForest flat{ensemble};  // for predicting
};

// The settings every material model is trained with, chosen by measurement
// on collections of game art, each judged by a model trained without it.
inline constexpr BoostingSettings kMaterialBoosting{
    .rounds = 150, .max_depth = 5, .learning_rate = 0.1, .min_child_weight = 1.0, .lambda = 1.0};
// On top of another model: where that model is sure and wrong, its
// probabilities leave almost no curvature (p (1 - p)), and a minimum weight
// per leaf would forbid exactly the corrections a team's table makes.
inline constexpr BoostingSettings kMaterialBoostingFrom{
    .rounds = 150, .max_depth = 5, .learning_rate = 0.1, .min_child_weight = 0.0, .lambda = 1.0};

}  // namespace tarnvale
