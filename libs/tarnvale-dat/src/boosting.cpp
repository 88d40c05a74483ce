/*
 * Trains a multi-class gradient-boosted tree model through XGBoost's C API and turns it into the
 * program's own TreeEnsemble. Rows, labels, weights and optional base margins go into a library
 * matrix, and a booster is set up with fixed parameters plus the caller's settings. It then runs
 * the requested rounds and is saved as JSON, which is read back into per-tree node arrays. Library
 * handles are owned by unique_ptr with custom deleters, so every early return frees them. Failures
 * come back as strings that carry the library's last error text.
 */
#include "boosting.hpp"

#include <limits>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <xgboost/c_api.h>

namespace tarnvale {

namespace {

// XGBGetLastError describes the most recent failed library call, so this must run right after that
// call.
std::string library_error(std::string_view what) { return fmt::format("{}: {}", what, XGBGetLastError()); }

// The handles are void pointers, so unique_ptr<void, ...> needs these deleters to release them
// through the library.
struct FreeMatrix {
  void operator()(void* m) const { XGDMatrixFree(m); }
};
struct FreeBooster {
  void operator()(void* b) const { XGBoosterFree(b); }
};

// The trees out of the library's JSON form: per tree the arrays of
// children, split inputs, thresholds (a leaf's score in its place) and
// missing-value directions, and per tree the class it scores.
std::expected<TreeEnsemble, std::string> ensemble_of(BoosterHandle booster, std::size_t columns,
                                                     std::size_t classes) {
  bst_ulong length = 0;
  const char* text = nullptr;
  // JSON is requested so that tree nodes can be read by key below.
  if (XGBoosterSaveModelToBuffer(booster, R"({"format": "json"})", &length, &text) != 0) {
    return std::unexpected(library_error("cannot read the trees"));
  }
  // The buffer is parsed by its length, without relying on a terminating zero.
  const auto json = nlohmann::json::parse(text, text + length, nullptr, false);
  const auto& model = json["learner"]["gradient_booster"]["model"];
  TreeEnsemble ensemble{static_cast<std::uint32_t>(classes), static_cast<std::uint32_t>(columns), {}};
  const auto& info = model["tree_info"];
  const auto& trees = model["trees"];
  for (std::size_t t = 0; t < trees.size(); ++t) {
    const auto& tree = trees[t];
    // tree_info[t] is the class that tree t scores. Under multi:softprob each round adds one tree
    // per class, so 3 classes and 10 rounds give 30 trees.
    DecisionTree out{info[t].get<std::uint32_t>(), {}};
    const auto& left = tree["left_children"];
    for (std::size_t n = 0; n < left.size(); ++n) {
      // Node n's children are indices into this same node array, so nodes keep the library's
      // order.
      out.nodes.push_back({left[n].get<std::int32_t>(), tree["right_children"][n].get<std::int32_t>(),
                           tree["split_indices"][n].get<std::uint32_t>(), tree["split_conditions"][n].get<float>(),
                           tree["default_left"][n].get<int>() != 0});
    }
    ensemble.trees.push_back(std::move(out));
  }
  // Whatever check TreeEnsemble::fault makes, its message becomes this function's error.
  if (const char* fault = ensemble.fault()) return std::unexpected(fault);
  return ensemble;
}

}  // namespace

std::expected<TreeEnsemble, std::string> train_boosted_trees(std::span<const float> rows, std::size_t columns,
                                                             std::span<const float> labels,
                                                             std::span<const float> weights, std::size_t classes,
                                                             const BoostingSettings& settings,
                                                             std::span<const float> base_margins) {
  DMatrixHandle matrix_handle = nullptr;
  // The row count is labels.size(), so rows must hold labels.size() × columns floats. A NaN marks
  // a missing value.
  if (XGDMatrixCreateFromMat(rows.data(), labels.size(), columns, std::numeric_limits<float>::quiet_NaN(),
                             &matrix_handle) != 0) {
    return std::unexpected(library_error("cannot hold the rows"));
  }
  // Ownership is taken only after creation succeeded, so a failed create is never freed.
  const std::unique_ptr<void, FreeMatrix> matrix(matrix_handle);
  // One weight per row, matched to the labels.
  if (XGDMatrixSetFloatInfo(matrix_handle, "label", labels.data(), labels.size()) != 0 ||
      XGDMatrixSetFloatInfo(matrix_handle, "weight", weights.data(), weights.size()) != 0) {
    return std::unexpected(library_error("cannot set the labels"));
  }
  // When margins are given they hold `classes` numbers per row. When they are empty the library's
  // own starting score is used.
  if (!base_margins.empty() &&
      XGDMatrixSetFloatInfo(matrix_handle, "base_margin", base_margins.data(), base_margins.size()) != 0) {
    return std::unexpected(library_error("cannot set the base margins"));
  }
  BoosterHandle booster_handle = nullptr;
  // The training matrix is also passed as the booster's cache.
  if (XGBoosterCreate(&matrix_handle, 1, &booster_handle) != 0) {
    return std::unexpected(library_error("cannot start training"));
  }
  const std::unique_ptr<void, FreeBooster> booster(booster_handle);
  // A single thread and seed 0 keep training repeatable. The "{}" format writes the shortest text
  // that reads back as the same double, so the settings reach the library unrounded.
  const std::pair<const char*, std::string> params[] = {
      {"objective", "multi:softprob"},
      {"num_class", std::to_string(classes)},
      {"tree_method", "hist"},
      {"nthread", "1"},
      {"seed", "0"},
      {"verbosity", "0"},
      {"max_depth", std::to_string(settings.max_depth)},
      {"eta", fmt::format("{}", settings.learning_rate)},
      {"min_child_weight", fmt::format("{}", settings.min_child_weight)},
      {"lambda", fmt::format("{}", settings.lambda)},
  };
  for (const auto& [name, value] : params) {
    // The error names the parameter the library rejected.
    if (XGBoosterSetParam(booster_handle, name, value.c_str()) != 0) return std::unexpected(library_error(name));
  }
  for (unsigned round = 0; round < settings.rounds; ++round) {
    // Each round is numbered by its index, so round 0 builds the first trees.
    if (XGBoosterUpdateOneIter(booster_handle, static_cast<int>(round), matrix_handle) != 0) {
      return std::unexpected(library_error("training failed"));
    }
  }
  // The trees are converted while the booster is still alive; it is freed on return.
  return ensemble_of(booster_handle, columns, classes);
}

}  // namespace tarnvale
