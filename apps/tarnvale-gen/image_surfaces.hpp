#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "archive_sink.hpp"
#include "image_scan.hpp"
#include "portal_ids.hpp"
#include "surfaces.hpp"

namespace tarnvale_gen {

// How one image is stored: its format, the category its label gives, and
// the identifiers of its records, handed out in the order of the images so
// that the records can be made on any thread.
struct ImagePlan {
  const ScannedImage* image;
  std::string category;
  Format format;
  std::vector<std::uint32_t> texture_ids;  // one per size, smallest first
  std::vector<std::uint32_t> palette_ids;  // one per size for palettized formats
  std::uint32_t surface_texture_id = 0;
  std::vector<std::uint32_t> surface_ids;  // one to three Surfaces share the texture
};

// Hands out the identifiers of the image's records: two or three sizes of
// its texture, and `surfaces` Surfaces.
ImagePlan plan_image(const ScannedImage& image, std::string category, Format format, std::uint32_t surfaces,
                     IdAllocator& ids);

// The image's records, in the order they go into the archive: each size of
// the image smallest first (its Palette, then its Texture), the
// SurfaceTexture that lists them, and the Surfaces that use it, which
// differ only in their flags and translucency. Reads the image again; an
// image that no longer reads as the plan saw it is an error naming it.
std::expected<std::vector<tarnvale::testing::StoredFile>, std::string> image_files(const ImagePlan& plan);

// The surfaces of the plan, for the manifest and labels.csv.
std::vector<GeneratedSurface> planned_surfaces(const ImagePlan& plan);

}  // namespace tarnvale_gen
