#pragma once

#include <cstdint>
#include <vector>

namespace tarnvale_gen {

// A value in 0..1 for every integer lattice point, hashed from the point and
// the seed.
float lattice(std::int64_t x, std::int64_t y, std::uint64_t seed);

// Smooth value noise in 0..1 over a width x height image, with features about
// `scale` pixels wide: lattice values one cell apart, blended with a
// smoothstep. The lattice values and the blend weights of every column and
// row are worked out once, so a pixel costs two lookups and a blend instead
// of four hashes.
class ValueNoise {
 public:
  ValueNoise(std::uint32_t width, std::uint32_t height, float scale, std::uint64_t seed);

  float at(std::uint32_t x, std::uint32_t y) const {
    const float tx = column_weight_[x], ty = row_weight_[y];
    const float* top = &values_[row_cell_[y] * columns_ + column_cell_[x]];
    const float* bottom = top + columns_;
    const float upper = top[0] + (top[1] - top[0]) * tx;
    return upper + ((bottom[0] + (bottom[1] - bottom[0]) * tx) - upper) * ty;
  }

 private:
  std::size_t columns_;
  std::vector<float> values_;  // the lattice points the image covers, row by row
  std::vector<std::size_t> column_cell_, row_cell_;
  std::vector<float> column_weight_, row_weight_;
};

}  // namespace tarnvale_gen
