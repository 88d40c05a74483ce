#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

#include <CLI/CLI.hpp>

#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

struct ModelTrainOptions {
  std::vector<std::filesystem::path> portal_dats;  // one per table, in the same order
  std::vector<std::filesystem::path> tables;
  std::filesystem::path out;
  std::optional<std::filesystem::path> from;  // the model whose prior the new one starts from
  unsigned jobs = 1;
};

struct ModelInfoOptions {
  std::filesystem::path model;
};

struct ModelEvaluateOptions {
  std::filesystem::path portal_dat;
  std::filesystem::path table;
  std::optional<std::filesystem::path> model;  // the built-in model without it
  bool json = false;
  unsigned jobs = 1;
};

struct ModelCommands {
  CLI::App* train = nullptr;
  CLI::App* info = nullptr;
  CLI::App* evaluate = nullptr;
};

// `tarnvale model`: `train` makes a material model from archives and the
// decisions of their override tables (or labels.csv files), `info` tells
// what a model file holds, `evaluate` measures a model and the heuristic on
// a table's decisions.
ModelCommands add_model_commands(CLI::App& app, ModelTrainOptions& train, ModelInfoOptions& info,
                                 ModelEvaluateOptions& evaluate);

tools::RunResult<void> run_model_train(const ModelTrainOptions& options, std::ostream& out, std::ostream& err);
tools::RunResult<void> run_model_info(const ModelInfoOptions& options, std::ostream& out);
tools::RunResult<void> run_model_evaluate(const ModelEvaluateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarnvale::workbench
