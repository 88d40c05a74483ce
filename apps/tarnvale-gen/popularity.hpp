#pragma once

#include <vector>

#include "random.hpp"

namespace tarnvale_gen {

// Items ranked by how often they get used, in an order shuffled once: a
// client's worlds reuse a few objects and textures everywhere and most of
// the rest only now and then, and which ones are popular is a matter of chance.
template <class T>
class Popularity {
 public:
  Popularity(std::vector<T> items, Random& random) : ranked_(std::move(items)) { random.shuffle(ranked_); }

  // Never call on an empty list.
  const T& pick(Random& random) const { return ranked_[random.popular_index(ranked_.size())]; }

  const std::vector<T>& items() const { return ranked_; }

 private:
  std::vector<T> ranked_;
};

}  // namespace tarnvale_gen
