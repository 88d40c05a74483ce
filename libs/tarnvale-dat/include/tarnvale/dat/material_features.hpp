#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "tarnvale/dat/appearance.hpp"
#include "tarnvale/dat/surface_classify.hpp"

namespace tarnvale {

// What the material model sees of a surface: its appearance descriptor, its
// colour statistics and the heuristic's category (which carries the flag
// bits the heuristic reads, such as luminous or translucent).
struct MaterialInputs {
  AppearanceDescriptor appearance{};
  SurfaceStats stats{};
  SurfaceCategory heuristic = SurfaceCategory::Generic;
};

// The feature vector: the descriptor as it stands; the statistics, with the
// hue as a point on the colour wheel scaled by saturation (so that grey,
// whose hue means nothing, sits at the centre and 359 degrees lies next to 0);
// and the heuristic's category one-hot.
inline constexpr std::size_t kMaterialStatsFeatures = 11;
inline constexpr std::size_t kHeuristicCategories = static_cast<std::size_t>(SurfaceCategory::Generic) + 1;
inline constexpr std::size_t kMaterialFeatureCount =
    kAppearanceLength + kMaterialStatsFeatures + kHeuristicCategories;
using MaterialFeatures = std::array<float, kMaterialFeatureCount>;

MaterialFeatures material_features(const MaterialInputs& inputs);

// A short description of the inputs, as `model info` prints it.
std::string_view material_inputs_description();

}  // namespace tarnvale
