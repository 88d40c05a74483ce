#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "image_scan.hpp"
#include "label_rules.hpp"
#include "tarnvale/tools/run_error.hpp"
#include "world.hpp"

namespace tarnvale_gen {

// The scale whose landblocks a pair made from images has.
ScaleConfig image_world_config();

// Builds a pair of archives around the scanned images into portal and cell:
// every image a textured surface in a format chosen from it (see
// choose_formats), some of them shared by two or three surfaces, a few solid
// colours after them, placed across the landblocks of the small scale,
// without damage. world.surfaces lists every surface with its image and
// category. The images are read again and encoded on `jobs` threads and
// their records written in the order of the images, so the bytes do not
// depend on jobs. Needs at least one image; an image that cannot be read
// again as the scan saw it is an error.
tarnvale::tools::RunResult<World> generate_image_world(const std::vector<ScannedImage>& images,
                                                       const std::optional<std::vector<LabelRule>>& rules,
                                                       std::uint64_t seed, unsigned jobs,
                                                       tarnvale::testing::ArchiveSink& portal,
                                                       tarnvale::testing::ArchiveSink& cell);

// labels.csv: did,category,image for every surface, in identifier order.
std::string labels_csv(const World& world);

}  // namespace tarnvale_gen
