#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace tarnvale_gen {

// The generator's only source of chance: a small splitmix64 sequence whose
// draws are defined here rather than by the standard library's
// distributions, so a seed gives the same archives everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // A generator of its own for one part of the world, so that drawing more or
  // less in one part does not shift what every later part draws.
  Random fork(std::uint64_t stream) const { return Random(state_ ^ (stream * 0xA24BAED4963EE407ull + 1)); }

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  // Uniform in [0, n); n must be positive.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>((next() >> 32) * n >> 32); }

  // Uniform in [low, high].
  std::uint32_t between(std::uint32_t low, std::uint32_t high) { return low + below(high - low + 1); }

  // Spread evenly on a log scale over [low, high]: small values common, large ones rare.
  std::uint32_t log_between(std::uint32_t low, std::uint32_t high) {
    const double v = std::exp(std::log(static_cast<double>(low)) +
                              unit() * (std::log(static_cast<double>(high) + 1) - std::log(static_cast<double>(low))));
    return std::min(high, static_cast<std::uint32_t>(v));
  }

  bool chance(double p) { return unit() < p; }

  // An index in [0, n) where low indices are much more likely, the way a few
  // objects and textures are used everywhere and most only here and there.
  std::size_t popular_index(std::size_t n) {
    const double u = unit();
    return static_cast<std::size_t>(static_cast<double>(n) * u * u * u);
  }

  // A value from (weight, value) pairs, with chances in proportion to the weights.
  template <class Table>
  const auto& weighted(const Table& table) {
    double total = 0;
    for (const auto& [weight, value] : table) total += weight;
    double at = unit() * total;
    for (const auto& [weight, value] : table) {
      if (at < weight) return value;
      at -= weight;
    }
    return std::prev(std::end(table))->second;
  }

  template <class T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[below(static_cast<std::uint32_t>(i))]);
  }

 private:
  std::uint64_t state_;
};

}  // namespace tarnvale_gen
