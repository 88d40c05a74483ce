#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "label_rules.hpp"
#include "source_images.hpp"
#include "world.hpp"

namespace tarnvale_gen {

// Builds a pair of archives around images: every image a textured surface
// in a format chosen from it (see choose_formats), some of them shared by
// two or three surfaces, a few solid colours after them, placed across the
// landblocks of the small scale, without damage. world.surfaces lists every
// surface with its image and category. Needs at least one image.
World generate_image_world(const std::vector<SourceImage>& images, const std::optional<std::vector<LabelRule>>& rules,
                           std::uint64_t seed);

// labels.csv: did,category,image for every surface, in identifier order.
std::string labels_csv(const World& world);

}  // namespace tarnvale_gen
