/*
 * Checks, evaluates and flattens tree ensembles. fault() proves each tree's shape so that the
 * walks in margins() and FlatForest always end at a leaf. margins() sums each class's leaves, and
 * predict() turns those sums into probabilities with a softmax. FlatForest copies the trees
 * breadth first into one array and sums in the same tree order, so its probabilities equal
 * TreeEnsemble::predict's.
 */
#include "tree_ensemble.hpp"

#include <algorithm>
#include <cmath>

namespace tarnvale {

const char* TreeEnsemble::fault() const {
  for (const DecisionTree& tree : trees) {
    if (tree.nodes.empty()) return "a tree has no nodes";
    // margins indexes its score vector by class_index, so it must be below classes.
    if (tree.class_index >= classes) return "a tree scores a category that is not there";
    const auto size = static_cast<std::int64_t>(tree.nodes.size());
    // A node with two parents would make a tree a lattice whose paths, laid
    // out one by one, double at each level.
    std::vector<bool> has_parent(tree.nodes.size(), false);
    for (std::int64_t n = 0; n < size; ++n) {
      const TreeNode& node = tree.nodes[static_cast<std::size_t>(n)];
      // Only a node with both children -1 is a leaf. A node with one -1 fails the range test
      // below, since -1 is never above n.
      if (node.left == -1 && node.right == -1) {
        if (!std::isfinite(node.value)) return "a leaf's score is not a number";
        continue;
      }
      // Each child index must be above its parent's, so every step of a walk moves to a larger
      // index and the walk ends within nodes.size() steps.
      if (node.left <= n || node.right <= n || node.left >= size || node.right >= size) {
        return "a tree's branch points outside it or backwards";
      }
      if (node.feature >= features) return "a tree reads an input that is not there";
      // With the forward rule, one parent per node means each node lies on at most one path from
      // the root.
      for (const std::int32_t child : {node.left, node.right}) {
        if (has_parent[static_cast<std::size_t>(child)]) return "a tree's node is reached from two branches";
        has_parent[static_cast<std::size_t>(child)] = true;
      }
    }
  }
  return nullptr;
}

std::vector<double> TreeEnsemble::margins(std::span<const float> row) const {
  std::vector<double> score(classes, 0.0);
  for (const DecisionTree& tree : trees) {
    std::size_t n = 0;
    // Testing left alone is enough, because fault() lets no branch have -1 on one side only.
    while (tree.nodes[n].left != -1) {
      const TreeNode& node = tree.nodes[n];
      const float x = row[node.feature];
      // NaN compares false with everything, so missing_left routes it instead of letting it fall
      // right.
      const bool left = std::isnan(x) ? node.missing_left : x < node.value;
      n = static_cast<std::size_t>(left ? node.left : node.right);
    }
    score[tree.class_index] += tree.nodes[n].value;
  }
  return score;
}

namespace {

// The softmax of the scores, in double.
std::vector<float> probabilities(std::vector<double> score) {
  // Subtracting the largest score keeps exp from overflowing without changing the ratios. Scores
  // 1000 and 999 become 1 and about 0.368, giving about 0.731 and 0.269. Empty scores give an
  // empty result.
  const double top = score.empty() ? 0.0 : *std::ranges::max_element(score);
  double sum = 0;
  for (double& s : score) sum += (s = std::exp(s - top));
  std::vector<float> p(score.size());
  for (std::size_t c = 0; c < score.size(); ++c) p[c] = static_cast<float>(score[c] / sum);
  return p;
}

}  // namespace

std::vector<float> TreeEnsemble::predict(std::span<const float> row) const { return probabilities(margins(row)); }

FlatForest::FlatForest(const TreeEnsemble& ensemble) : classes_(ensemble.classes) {
  for (const DecisionTree& tree : ensemble.trees) {
    const auto base = static_cast<std::int32_t>(nodes_.size());
    roots_.push_back(static_cast<std::uint32_t>(base));
    tree_classes_.push_back(tree.class_index);
    // Breadth first, a branch's children appended together.
    std::vector<std::size_t> order = {0};
    // order grows while it is read, and the node at order[k] lands at nodes_[base + k]. A branch's
    // children, appended at the end of order, land at base + order.size() and the index after it.
    // The root's children go to base+1 and base+2, and a branching left child's to base+3 and
    // base+4.
    for (std::size_t k = 0; k < order.size(); ++k) {
      const TreeNode& node = tree.nodes[order[k]];
      Node flat{node.feature, node.value, -1, node.missing_left};
      if (node.left != -1) {
        flat.children = base + static_cast<std::int32_t>(order.size());
        order.push_back(static_cast<std::size_t>(node.left));
        order.push_back(static_cast<std::size_t>(node.right));
      }
      nodes_.push_back(flat);
    }
  }
}

std::vector<float> FlatForest::predict(std::span<const float> row) const {
  std::vector<double> score(classes_, 0.0);
  for (std::size_t t = 0; t < roots_.size(); ++t) {
    const Node* node = &nodes_[roots_[t]];
    while (node->children >= 0) {
      const float x = row[node->feature];
      const bool left = std::isnan(x) ? node->missing_left : x < node->value;
      // The right child sits just after the left one, so the direction becomes an added 0 or 1.
      node = &nodes_[static_cast<std::size_t>(node->children + (left ? 0 : 1))];
    }
    // The leaves are summed in double in tree order, as margins does.
    score[tree_classes_[t]] += node->value;
  }
  return probabilities(std::move(score));
}

}  // namespace tarnvale
