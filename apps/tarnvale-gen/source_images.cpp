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

void warn_skipped(const std::filesystem::path& path, const std::string& reason) {
  fmt::print(stderr, "Warning: skipped {}: {}\n", path.string(), reason);
}

std::vector<SourceFile> find_png_files(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  collect_png_files(dir, files);
  std::ranges::sort(files);
  std::vector<SourceFile> sources;
  for (std::filesystem::path& file : files) {
    std::string path = file.lexically_relative(dir).generic_string();
    sources.push_back({std::move(file), std::move(path)});
  }
  return sources;
}

std::expected<Image, std::string> read_source_image(const SourceFile& source) {
  auto png = tarnvale::workbench::read_png(source.file, kMaxImageSide);
  if (!png) return std::unexpected(std::move(png.error()));
  return Image{png->width, png->height, std::move(png->pixels)};
}

}  // namespace tarnvale_gen
