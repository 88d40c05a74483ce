#include "tree_ensemble.hpp"

#include <algorithm>
#include <cmath>

namespace tarnvale {

const char* TreeEnsemble::fault() const {
  for (const DecisionTree& tree : trees) {
    if (tree.nodes.empty()) return "a tree has no nodes";
    if (tree.class_index >= classes) return "a tree scores a category that is not there";
    const auto size = static_cast<std::int64_t>(tree.nodes.size());
    for (std::int64_t n = 0; n < size; ++n) {
      const TreeNode& node = tree.nodes[static_cast<std::size_t>(n)];
      if (node.left == -1 && node.right == -1) {
        if (!std::isfinite(node.value)) return "a leaf's score is not a number";
        continue;
      }
      if (node.left <= n || node.right <= n || node.left >= size || node.right >= size) {
        return "a tree's branch points outside it or backwards";
      }
      if (node.feature >= features) return "a tree reads an input that is not there";
    }
  }
  return nullptr;
}

std::vector<double> TreeEnsemble::margins(std::span<const float> row) const {
  std::vector<double> score(classes, 0.0);
  for (const DecisionTree& tree : trees) {
    std::size_t n = 0;
    while (tree.nodes[n].left != -1) {
      const TreeNode& node = tree.nodes[n];
      const float x = row[node.feature];
      const bool left = std::isnan(x) ? node.missing_left : x < node.value;
      n = static_cast<std::size_t>(left ? node.left : node.right);
    }
    score[tree.class_index] += tree.nodes[n].value;
  }
  return score;
}

std::vector<float> TreeEnsemble::predict(std::span<const float> row) const {
  std::vector<double> score = margins(row);
  const double top = classes ? *std::ranges::max_element(score) : 0.0;
  double sum = 0;
  for (double& s : score) sum += (s = std::exp(s - top));
  std::vector<float> p(classes);
  for (std::size_t c = 0; c < classes; ++c) p[c] = static_cast<float>(score[c] / sum);
  return p;
}

}  // namespace tarnvale
