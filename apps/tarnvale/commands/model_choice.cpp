/*
 * Turns --model and --no-model into a ChosenModel: no model, the built-in one, or one loaded from
 * a file.
 */
#include "commands/model_choice.hpp"

#include "tarnvale/dat/default_material_model.hpp"

namespace tarnvale::workbench {

void add_model_options(CLI::App& command, ModelChoice& choice) {
  CLI::Option* file = command.add_option(
      "--model", choice.file,
      "The material model that names each surface's likely category (model, model_confidence); default: the "
      "built-in one, trained on free game art");
  file->type_name("FILE");
  // excludes makes the parser reject --no-model given together with --model.
  command.add_flag("--no-model", choice.none, "Use no material model: model and model_confidence stay empty")
      ->excludes(file);
}

tools::RunResult<ChosenModel> ChosenModel::from(const ModelChoice& choice) {
  ChosenModel chosen;
  // With --no-model both members stay empty, so get() returns null.
  if (choice.none) return chosen;
  if (!choice.file) {
    chosen.built_in_ = &default_material_model();
    return chosen;
  }
  // A load failure's message is passed on unchanged as the run error.
  auto loaded = MaterialModel::load(*choice.file);
  if (!loaded) return std::unexpected(tools::RunError(loaded.error()));
  chosen.loaded_ = std::move(*loaded);
  return chosen;
}

}  // namespace tarnvale::workbench
