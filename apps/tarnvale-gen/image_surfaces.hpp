#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive_builder.hpp"
#include "portal_ids.hpp"
#include "source_images.hpp"
#include "surfaces.hpp"

namespace tarnvale_gen {

// How one image is stored: its format, the category its label gives, and
// how many Surfaces (one to three) share its texture.
struct ImagePlan {
  const SourceImage* source;
  std::string category;
  Format format;
  std::uint32_t surfaces = 1;
};

// Writes the image's SurfaceTexture, two or three sizes of the image
// smallest first, and the Surfaces that use it, which differ only in their
// flags and translucency. Returns the surfaces in the order written.
std::vector<GeneratedSurface> add_image_surfaces(tarnvale::testing::ArchiveBuilder& portal, IdAllocator& ids,
                                                 const ImagePlan& plan);

}  // namespace tarnvale_gen
