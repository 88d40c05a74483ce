#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "tarnvale/dat/material_model.hpp"

namespace tarnvale::python {

// A material model as Python holds it: a model it trained or read, or the
// built-in one. The library's model takes one predicting caller at a time,
// while Python threads predict with the GIL released, so each model has
// its lock.
class Model {
 public:
  explicit Model(std::shared_ptr<const MaterialModel> model) : model_(std::move(model)) {}

  const MaterialModel& material_model() const { return *model_; }

  // A probability per category for each row. Never touches the GIL: the
  // caller releases it around the call.
  std::vector<std::vector<float>> predict(std::span<const MaterialFeatures> rows) const;

 private:
  std::shared_ptr<const MaterialModel> model_;
  mutable std::mutex predicting_;
};

// The built-in model, one object for the whole module (Model.default() and
// Surface.model share it, and so its lock).
const std::shared_ptr<Model>& default_model();

}  // namespace tarnvale::python
