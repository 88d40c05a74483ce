#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image.hpp"

namespace tarnvale_gen {

// The largest side a stored image may have: the largest texture a client holds.
inline constexpr std::uint32_t kMaxImageSide = 4096;

// An image to store, and its path relative to the directory it was found
// under, with '/' between the parts.
struct SourceImage {
  std::string path;
  Image image;
};

// Every PNG file (a name ending in .png, in any case) under dir and its
// subdirectories, in the order of their relative paths. A file or a
// directory that cannot be read, and an image larger than kMaxImageSide, is
// left out with a warning on standard error that names it.
std::vector<SourceImage> read_source_images(const std::filesystem::path& dir);

}  // namespace tarnvale_gen
