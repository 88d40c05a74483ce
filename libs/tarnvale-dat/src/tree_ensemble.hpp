#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnvale {

// Decision trees whose leaves add up, per class, to scores that a softmax
// turns into probabilities: what gradient boosting learns. Kept in this
// form, not the learning library's, so that a model file is read by this
// program's own bounds-checked code and predicting needs no library at all.
struct TreeNode {
  std::int32_t left = -1;   // -1 for a leaf
  std::int32_t right = -1;
  std::uint32_t feature = 0;
  float value = 0;          // the threshold (go left when below it), or the leaf's score
  bool missing_left = false;  // where a missing (NaN) input goes
};

struct DecisionTree {
  std::uint32_t class_index = 0;
  std::vector<TreeNode> nodes;  // nodes[0] is the root; children come after their parent
};

struct TreeEnsemble {
  std::uint32_t classes = 0;
  std::uint32_t features = 0;
  std::vector<DecisionTree> trees;

  // What is wrong with the trees' shape (a child before its parent or out
  // of range, a node with two parents, a feature or class out of range), or
  // nothing: a walk through trees without a fault always ends at a leaf.
  const char* fault() const;

  // Each class's sum of its trees' leaves for one row: the scores that the
  // probabilities are the softmax of.
  std::vector<double> margins(std::span<const float> row) const;

  // The probability of each class for one row of `features` numbers,
  // summed in tree order and normalised in double, so that the numbers do
  // not depend on threads or machines.
  std::vector<float> predict(std::span<const float> row) const;
};

// The same trees laid out for predicting many rows: every tree's nodes in
// one array, each branch's two children side by side, so that a walk
// computes where it goes instead of branching on it (which way a picture
// goes is as unpredictable to the processor as the pictures are). The
// leaves are summed in the same order as TreeEnsemble::predict: the very
// same numbers. Made from trees without a fault.
class FlatForest {
 public:
  explicit FlatForest(const TreeEnsemble& ensemble);
  std::vector<float> predict(std::span<const float> row) const;

 private:
  struct Node {
    std::uint32_t feature = 0;
    float value = 0;             // the threshold, or the leaf's score
    std::int32_t children = -1;  // the left child's index, the right one after it; -1 for a leaf
    bool missing_left = false;
  };
  std::uint32_t classes_ = 0;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> roots_;
  std::vector<std::uint32_t> tree_classes_;
};

}  // namespace tarnvale
