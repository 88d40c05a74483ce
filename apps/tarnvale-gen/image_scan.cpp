/*
 * Runs the first pass over the source PNGs, reading and decoding them on worker threads and
 * keeping only size and traits. Unreadable files are reported and skipped while a progress line
 * counts every file.
 */
#include "image_scan.hpp"

#include <expected>
#include <iostream>

#include "ordered_work.hpp"
#include "tarnvale/workbench/runtime/progress_line.hpp"

namespace tarnvale_gen {

std::vector<ScannedImage> scan_images(const std::filesystem::path& dir, unsigned jobs) {
  const std::vector<SourceFile> files = find_png_files(dir);
  tarnvale::workbench::ProgressLine progress(std::cerr, tarnvale::workbench::ProgressLine::stderr_is_terminal(),
                                            "images read", files.size());
  std::vector<ScannedImage> scanned;
  const auto scan = [&](std::size_t i) -> std::expected<ScannedImage, std::string> {
    auto image = read_source_image(files[i]);
    if (!image) return std::unexpected(std::move(image.error()));
    return ScannedImage{files[i], image->width, image->height, traits_of(*image, files[i].path)};
  };
  // Only this callback touches scanned and progress. Every file, including a skipped one, advances
  // the count, so it reaches files.size().
  const auto keep = [&](std::size_t i, std::expected<ScannedImage, std::string> image) {
    if (image) {
      scanned.push_back(std::move(*image));
    } else {
      progress.finish();  // the warning gets a line of its own; the next advance draws the line again
      warn_skipped(files[i].file, image.error());
    }
    progress.advance();
  };
  // At most kImagesAheadPerJob * jobs decoded images wait ahead of the one being kept: with 4 jobs
  // that is 8.
  produce_in_order(files.size(), jobs, kImagesAheadPerJob * jobs, scan, keep);
  return scanned;
}

}  // namespace tarnvale_gen
