/*
 * Packs a surface's inputs into one fixed-length feature vector. It holds the appearance values,
 * the mean and spread of colour, and five colour statistics. The last of these place the dominant
 * hue on a circle scaled by saturation, so 359 and 1 degrees land close together. A one-hot block
 * for the heuristic category ends the vector.
 */
#include "tarnvale/dat/material_features.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnvale {

MaterialFeatures material_features(const MaterialInputs& inputs) {
  MaterialFeatures features{};
  auto out = std::ranges::copy(inputs.appearance, features.begin()).out;
  const SurfaceStats& s = inputs.stats;
  out = std::ranges::copy(s.mean_rgb, out).out;
  out = std::ranges::copy(s.std_rgb, out).out;
  const double hue = static_cast<double>(s.dominant_hue) * std::numbers::pi / 180.0;
  const float stats[] = {s.luminance,
                         s.luminance_variance,
                         s.saturation,
                         static_cast<float>(std::cos(hue) * s.saturation),
                         static_cast<float>(std::sin(hue) * s.saturation)};
  out = std::ranges::copy(stats, out).out;
  // out now points at the start of the one-hot block, and the heuristic's numeric value is the
  // offset of its slot.
  out[static_cast<std::size_t>(inputs.heuristic)] = 1.0f;
  return features;
}

std::string_view material_inputs_description() {
  return "appearance descriptor (78), colour statistics (11), heuristic category (13, one-hot)";
}

}  // namespace tarnvale
