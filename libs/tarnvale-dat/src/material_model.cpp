/*
 * Trains and applies a boosted-tree classifier over material features. train checks the categories
 * and may start from an earlier model, whose categories it must stay within. With several sources,
 * it estimates accuracy by holding out each source in turn, then trains on every surface. rows_of
 * builds class-balanced rows, and train_trees stacks new trees after a prior's. predict spreads
 * rows over threads, each writing only its own rows.
 */
#include "tarnvale/dat/material_model.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "material_model_trees.hpp"
#include "override_category.hpp"

namespace tarnvale {

namespace {

struct Rows {
  std::vector<float> features;
  std::vector<float> labels;
  std::vector<float> weights;
  std::vector<float> margins;  // with a prior: its margins, the categories' for each row
};

// Every category weighs the same in training, however many surfaces it has:
// a rare material is as much worth naming as a common one.
Rows rows_of(std::span<const LabelledSurface> surfaces, const std::vector<std::string>& categories,
             const std::string* left_out, const TreeEnsemble* prior) {
  // Labels are positions found by binary search, so categories must be sorted and contain every
  // surface's category; train's std::set or the starting model's list gives that.
  std::vector<std::size_t> label;
  std::vector<std::size_t> count(categories.size(), 0);
  for (const LabelledSurface& s : surfaces) {
    if (left_out && s.source == *left_out) continue;
    const auto at = std::ranges::lower_bound(categories, s.category) - categories.begin();
    label.push_back(static_cast<std::size_t>(at));
    ++count[static_cast<std::size_t>(at)];
  }
  Rows rows;
  std::size_t row = 0;
  for (const LabelledSurface& s : surfaces) {
    if (left_out && s.source == *left_out) continue;
    rows.features.insert(rows.features.end(), s.features.begin(), s.features.end());
    const std::size_t c = label[row++];
    rows.labels.push_back(static_cast<float>(c));
    // Weight is rows / (categories × rows in this category): with 100 rows over 2 categories split
    // 80 and 20, rows weigh 0.625 and 2.5, so each category totals 50.
    rows.weights.push_back(static_cast<float>(static_cast<double>(label.size()) /
                                              static_cast<double>(categories.size() * count[c])));
    if (prior) {
      // One margin per category for each row, appended in row order, so margins ends up holding
      // rows × categories values.
      for (double margin : prior->margins(s.features)) rows.margins.push_back(static_cast<float>(margin));
    }
  }
  return rows;
}

// Trees for the categories; with a prior, trees that add to its margins,
// returned after its own, so that the ensemble is the prior and what was
// learned on top of it.
std::expected<TreeEnsemble, std::string> train_trees(std::span<const LabelledSurface> surfaces,
                                                     const std::vector<std::string>& categories,
                                                     const std::string* left_out, const TreeEnsemble* prior) {
  const Rows rows = rows_of(surfaces, categories, left_out, prior);
  auto trees = train_boosted_trees(rows.features, kMaterialFeatureCount, rows.labels, rows.weights,
                                   categories.size(), prior ? kMaterialBoostingFrom : kMaterialBoosting, rows.margins);
  // On failure, or without a prior, the trees go back as trained.
  if (!trees || !prior) return trees;
  // The prior's trees go first, so the returned ensemble is the prior followed by what was learned
  // on its margins.
  trees->trees.insert(trees->trees.begin(), prior->trees.begin(), prior->trees.end());
  return trees;
}

// The share of a source's surfaces that trees trained without it name right.
std::expected<double, std::string> held_out(std::span<const LabelledSurface> surfaces,
                                            const std::vector<std::string>& categories, const std::string& source,
                                            const TreeEnsemble* prior, std::size_t& right, std::size_t& total) {
  // right and total add up across calls, so train can pool them over all sources.
  auto trees = train_trees(surfaces, categories, &source, prior);
  if (!trees) return std::unexpected(trees.error());
  std::size_t here = 0, count = 0;
  for (const LabelledSurface& s : surfaces) {
    if (s.source != source) continue;
    const auto truth = static_cast<std::size_t>(std::ranges::lower_bound(categories, s.category) - categories.begin());
    if (most_probable(trees->predict(s.features)).category == truth) ++here;
    ++count;
  }
  right += here;
  total += count;
  // count is at least 1 here, because every source held out is taken from the surfaces' own source
  // names.
  return static_cast<double>(here) / static_cast<double>(count);
}

}  // namespace

MaterialModel::MaterialModel(std::vector<std::string> categories, std::vector<ModelSource> sources,
                             std::optional<double> held_out_accuracy, std::unique_ptr<Trees> trees)
    : categories_(std::move(categories)),
      sources_(std::move(sources)),
      held_out_accuracy_(held_out_accuracy),
      trees_(std::move(trees)) {}
MaterialModel::MaterialModel(MaterialModel&&) noexcept = default;
MaterialModel& MaterialModel::operator=(MaterialModel&&) noexcept = default;
MaterialModel::~MaterialModel() = default;

std::expected<MaterialModel, std::string> MaterialModel::train(std::span<const LabelledSurface> surfaces,
                                                               const MaterialModel* from) {
  if (surfaces.empty()) return std::unexpected("no labelled surfaces to learn from");
  std::set<std::string> category_set;
  std::map<std::string, std::size_t> source_index;
  for (const LabelledSurface& s : surfaces) {
    // One invalid category fails the whole training before anything is learned.
    if (const auto problem = category_problem(s.category)) return std::unexpected(*problem);
    category_set.insert(s.category);
    // The map sorts the sources by name; their indices are filled in once the categories are
    // known.
    source_index.emplace(s.source, 0);
  }
  if (from) {
    std::vector<std::string> unknown;
    // set_difference needs both ranges sorted: category_set is a std::set, and a model's
    // categories come from a set or are checked ascending on load.
    std::ranges::set_difference(category_set, from->categories_, std::back_inserter(unknown));
    if (!unknown.empty()) {
      return std::unexpected(fmt::format("the surfaces name categories that the model it starts from does not know: {}",
                                         fmt::join(unknown, ", ")));
    }
  }
  // Starting from a model keeps its whole category list, even categories absent from the new
  // surfaces, so class indices stay aligned with the prior's trees.
  const std::vector<std::string> categories =
      from ? from->categories_ : std::vector<std::string>(category_set.begin(), category_set.end());
  // With a starting model this counts its categories, so surfaces of a single category can still
  // train on top of it.
  if (categories.size() < 2) return std::unexpected("the surfaces name only one category; a model needs two");
  const TreeEnsemble* prior = from ? &from->trees_->ensemble : nullptr;

  std::vector<ModelSource> sources;
  for (auto& [name, index] : source_index) {
    // Indices follow the map's name order, matching the order of sources.
    index = sources.size();
    sources.push_back({name, std::vector<std::uint32_t>(categories.size(), 0), std::nullopt});
  }
  for (const LabelledSurface& s : surfaces) {
    const auto c = std::ranges::lower_bound(categories, s.category) - categories.begin();
    ++sources[source_index[s.source]].counts[static_cast<std::size_t>(c)];
  }
  std::optional<double> pooled;
  // Holding out needs another source left to train on, so a single source leaves every accuracy
  // unset.
  if (sources.size() > 1) {
    std::size_t right = 0, total = 0;
    for (ModelSource& source : sources) {
      const auto accuracy = held_out(surfaces, categories, source.name, prior, right, total);
      if (!accuracy) return std::unexpected(accuracy.error());
      source.held_out_accuracy = *accuracy;
    }
    // Pooled accuracy is right over all surfaces, not a mean: 90 surfaces at 0.9 and 10 at 0.5
    // pool to 0.86.
    pooled = static_cast<double>(right) / static_cast<double>(total);
  }
  auto trees = train_trees(surfaces, categories, nullptr, prior);
  if (!trees) return std::unexpected(trees.error());
  // A model trained from another lists that one's sources first: it knows what they taught.
  if (from) sources.insert(sources.begin(), from->sources_.begin(), from->sources_.end());
  return MaterialModel(categories, std::move(sources), pooled, std::make_unique<Trees>(Trees{std::move(*trees)}));
}

std::vector<std::vector<float>> MaterialModel::predict(std::span<const MaterialFeatures> surfaces,
                                                       unsigned threads) const {
  std::vector<std::vector<float>> out(surfaces.size());
  // Each thread takes every threads-th row; a row's numbers are its own.
  const auto work = [&](std::size_t first, std::size_t step) {
    for (std::size_t i = first; i < surfaces.size(); i += step) out[i] = trees_->flat.predict(surfaces[i]);
  };
  // Threads are clamped to between 1 and the row count, so no helper starts without a row: 3 rows
  // with 8 threads use 3, and 0 threads or 0 rows use 1.
  const std::size_t n = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(surfaces.size(), 1));
  std::vector<std::jthread> helpers;
  // Helpers start at rows 1 to n-1 while the calling thread takes row 0, each stepping by n.
  for (std::size_t t = 1; t < n; ++t) helpers.emplace_back(work, t, n);
  work(0, n);
  return out;
}

ModelProposal most_probable(std::span<const float> probabilities) {
  ModelProposal best;
  for (std::size_t c = 0; c < probabilities.size(); ++c) {
    // Strictly greater, so ties go to the lowest category; an empty span returns a
    // default-constructed ModelProposal.
    if (c == 0 || probabilities[c] > best.probability) best = {c, probabilities[c]};
  }
  return best;
}

}  // namespace tarnvale
