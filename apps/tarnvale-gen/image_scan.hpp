#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "format_choice.hpp"
#include "source_images.hpp"

namespace tarnvale_gen {

// What the first pass over the images keeps of each: enough to choose its
// format and plan its records, not its pixels, which the second pass reads
// again when it stores the image.
struct ScannedImage {
  SourceFile source;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  ImageTraits traits;
};

// Reads every PNG file under dir on `jobs` threads and keeps what can be
// stored, in the order of their paths; each one that cannot is left out
// with a warning on standard error, in that order too.
std::vector<ScannedImage> scan_images(const std::filesystem::path& dir, unsigned jobs);

// Memory stays bounded: this many images per worker are read ahead of the
// one being taken in.
inline constexpr std::size_t kImagesAheadPerJob = 2;

}  // namespace tarnvale_gen
