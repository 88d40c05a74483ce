#pragma once

#include <filesystem>
#include <optional>

#include <CLI/CLI.hpp>

#include "tarnvale/dat/material_model.hpp"
#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

// --model FILE / --no-model: which material model gives each surface its
// model and model_confidence; the built-in one unless told otherwise.
struct ModelChoice {
  std::optional<std::filesystem::path> file;
  bool none = false;
};

void add_model_options(CLI::App& command, ModelChoice& choice);

// The chosen model: a file's, read here, or the built-in one; none with --no-model.
class ChosenModel {
 public:
  static tools::RunResult<ChosenModel> from(const ModelChoice& choice);
  const MaterialModel* get() const { return loaded_ ? &*loaded_ : built_in_; }

 private:
  std::optional<MaterialModel> loaded_;
  const MaterialModel* built_in_ = nullptr;
};

}  // namespace tarnvale::workbench
