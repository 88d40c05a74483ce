#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "image.hpp"

namespace tarnvale_gen {

// The largest side a stored image may have: the largest texture a client holds.
inline constexpr std::uint32_t kMaxImageSide = 4096;

// A PNG file to store: where it is, and its path relative to the directory
// it was found under, with '/' between the parts.
struct SourceFile {
  std::filesystem::path file;
  std::string path;
};

// Every PNG file (a name ending in .png, in any case) under dir and its
// subdirectories, in the order of their relative paths. A directory that
// cannot be listed is left out with a warning on standard error.
std::vector<SourceFile> find_png_files(const std::filesystem::path& dir);

// The image in a PNG file, or why it cannot be stored: the file cannot be
// read or decoded, or the image is larger than kMaxImageSide.
std::expected<Image, std::string> read_source_image(const SourceFile& source);

// "Warning: skipped PATH: REASON" on standard error.
void warn_skipped(const std::filesystem::path& path, const std::string& reason);

}  // namespace tarnvale_gen
