#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarnvale/dat/material_features.hpp"

namespace tarnvale {

// A surface whose material someone decided: a line of an override table, or
// a label of a picture from a collection of game art.
struct LabelledSurface {
  MaterialFeatures features{};
  std::string category;
  std::string source;  // where the decision comes from: a package, a table
};

// Where a model's training surfaces came from, with the count per category
// (in the model's category order) and, when there were several sources, the
// accuracy on this source of a model trained on all the others.
struct ModelSource {
  std::string name;
  std::vector<std::uint32_t> counts;
  std::optional<double> held_out_accuracy;
};

// Gradient-boosted trees over material_features that give, for a surface,
// a probability for each category it was trained on. Training is
// deterministic (the same surfaces in the same order give the same bytes),
// and so is prediction, whatever the number of threads.
class MaterialModel {
 public:
  MaterialModel(MaterialModel&&) noexcept;
  MaterialModel& operator=(MaterialModel&&) noexcept;
  ~MaterialModel();

  // Categories are the labels' distinct names in byte order. With more than
  // one source, a model is also trained without each source in turn and
  // measured on it: the held-out accuracies. Fails on no surfaces, a
  // category that no table could hold, or fewer than two categories.
  // From another model: its categories, its trees and then trees that learn
  // what the surfaces add to its scores, and its sources before the new
  // ones; the surfaces may name only its categories.
  static std::expected<MaterialModel, std::string> train(std::span<const LabelledSurface> surfaces,
                                                         const MaterialModel* from = nullptr);

  // The file form: the bytes, and a file's bytes read back. A damaged,
  // truncated or foreign file is an error that names it.
  std::vector<std::uint8_t> to_bytes() const;
  static std::expected<MaterialModel, std::string> from_bytes(std::span<const std::uint8_t> bytes,
                                                              const std::string& file_name);
  static std::expected<MaterialModel, std::string> load(const std::filesystem::path& path);
  std::expected<void, std::string> save(const std::filesystem::path& path) const;

  const std::vector<std::string>& categories() const { return categories_; }
  const std::vector<ModelSource>& sources() const { return sources_; }
  // Every source's held-out surfaces pooled: the share named right.
  std::optional<double> held_out_accuracy() const { return held_out_accuracy_; }

  // A probability per category, in categories() order, for each surface.
  // It only reads the trees: several callers may predict at once.
  std::vector<std::vector<float>> predict(std::span<const MaterialFeatures> surfaces, unsigned threads = 1) const;

 private:
  struct Trees;
  MaterialModel(std::vector<std::string> categories, std::vector<ModelSource> sources,
                std::optional<double> held_out_accuracy, std::unique_ptr<Trees> trees);

  std::vector<std::string> categories_;
  std::vector<ModelSource> sources_;
  std::optional<double> held_out_accuracy_;
  std::unique_ptr<Trees> trees_;
};

// The most probable category of a prediction and its probability; the first
// category in order on a tie.
struct ModelProposal {
  std::size_t category = 0;
  float probability = 0;
};
ModelProposal most_probable(std::span<const float> probabilities);

}  // namespace tarnvale
