#include "source_images.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "tarnvale/workbench/output/png_decode.hpp"

namespace tarnvale_gen {
namespace {

bool is_png_name(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return extension == ".png";
}

void warn_skipped(const std::filesystem::path& path, const std::string& reason) {
  fmt::print(stderr, "Warning: skipped {}: {}\n", path.string(), reason);
}

// Adds the PNG files under dir to files. A directory that cannot be listed
// is warned about and left out; the walk goes on with the others. Links to
// directories are not followed, so a link cannot lead the walk in a circle.
void collect_png_files(const std::filesystem::path& dir, std::vector<std::filesystem::path>& files) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<fs::path> subdirectories;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    std::error_code type_error;
    const fs::file_status status = it->symlink_status(type_error);
    if (fs::is_directory(status)) {
      subdirectories.push_back(it->path());
    } else if (is_png_name(it->path()) && it->is_regular_file(type_error)) {
      files.push_back(it->path());
    }
  }
  if (error) warn_skipped(dir, error.message());
  for (const fs::path& subdirectory : subdirectories) collect_png_files(subdirectory, files);
}

}  // namespace

std::vector<SourceImage> read_source_images(const std::filesystem::path& dir) {
  std::vector<SourceImage> images;
  std::vector<std::filesystem::path> files;
  collect_png_files(dir, files);
  std::ranges::sort(files);
  for (const std::filesystem::path& file : files) {
    auto png = tarnvale::workbench::read_png(file, kMaxImageSide);
    if (!png) {
      warn_skipped(file, png.error());
      continue;
    }
    images.push_back({file.lexically_relative(dir).generic_string(),
                      Image{png->width, png->height, std::move(png->pixels)}});
  }
  return images;
}

}  // namespace tarnvale_gen
