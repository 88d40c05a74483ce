#include "noise.hpp"

#include <cmath>

namespace tarnvale_gen {
namespace {

// A cheap, well-mixed hash of a lattice point: the basis of all the noise.
std::uint32_t hash(std::int64_t x, std::int64_t y, std::uint64_t seed) {
  std::uint64_t h = seed * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(x) * 0xBF58476D1CE4E5B9ull ^
                    static_cast<std::uint64_t>(y) * 0x94D049BB133111EBull;
  h ^= h >> 31;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

// The lattice cell of each pixel along one side, and the smoothstep weight
// of its position in the cell.
void cells_along(std::uint32_t pixels, float scale, std::vector<std::size_t>& cells, std::vector<float>& weights) {
  cells.resize(pixels);
  weights.resize(pixels);
  for (std::uint32_t i = 0; i < pixels; ++i) {
    const float f = static_cast<float>(i) / scale;
    const float cell = std::floor(f);
    const float t = f - cell;
    cells[i] = static_cast<std::size_t>(cell);
    weights[i] = t * t * (3 - 2 * t);
  }
}

}  // namespace

float lattice(std::int64_t x, std::int64_t y, std::uint64_t seed) {
  return static_cast<float>(hash(x, y, seed) & 0xFFFF) / 65535.0f;
}

ValueNoise::ValueNoise(std::uint32_t width, std::uint32_t height, float scale, std::uint64_t seed) {
  cells_along(width, scale, column_cell_, column_weight_);
  cells_along(height, scale, row_cell_, row_weight_);
  // One more lattice point than the last cell along each side: its far corner.
  columns_ = (width == 0 ? 0 : column_cell_.back()) + 2;
  const std::size_t rows = (height == 0 ? 0 : row_cell_.back()) + 2;
  values_.resize(columns_ * rows);
  for (std::size_t y = 0; y < rows; ++y) {
    for (std::size_t x = 0; x < columns_; ++x) {
      values_[y * columns_ + x] = lattice(static_cast<std::int64_t>(x), static_cast<std::int64_t>(y), seed);
    }
  }
}

}  // namespace tarnvale_gen
