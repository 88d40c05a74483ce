/*
 * Lists the archive's Surface identifiers and surveys surfaces in parallel. Each surface is
 * decoded into a row, and when a staged directory is given, a PNG thumbnail is written for each
 * surface that has an image. Rows keep the order of the given identifiers because each worker
 * writes only its own index. Progress advances once for each item processed. An interrupt, or the
 * first thumbnail failure by index, turns the whole survey into an error.
 */
#include "tarnvale/workbench/survey/survey.hpp"

#include <atomic>

#include <fmt/format.h>

#include "tarnvale/workbench/runtime/interrupt.hpp"
#include "tarnvale/workbench/runtime/parallel_for.hpp"
#include "tarnvale/workbench/output/png_encode.hpp"
#include "tarnvale/dat/surface_decode.hpp"
#include "tarnvale/workbench/survey/thumbnail.hpp"

namespace tarnvale::workbench {

using tools::RunError;
using tools::RunResult;

namespace {

constexpr std::uint32_t kSurfaceFirst = 0x08000000;
constexpr std::uint32_t kSurfaceLast = 0x08FFFFFF;

}  // namespace

std::vector<std::uint32_t> surface_ids(const DatDatabase& portal) {
  std::vector<std::uint32_t> ids;
  for (const auto& entry : portal.entries().range(kSurfaceFirst, kSurfaceLast)) ids.push_back(entry.id);
  return ids;
}

RunResult<void> write_thumbnail(const StagedDirectory& directory, std::uint32_t did, const DecodedSurface& surface) {
  const RgbaImage thumbnail = make_thumbnail(surface);
  const std::string name = thumbnail_file_name(did);
  const auto png = encode_png(thumbnail.pixels, thumbnail.width, thumbnail.height);
  if (!png) {
    // The error names the file's final path rather than its hidden staging path.
    return std::unexpected(RunError(png.error()).context(fmt::format("encode {}", (directory.final_path() / name).string())));
  }
  return directory.write(name, *png);
}

RunResult<std::vector<SurveyRow>> survey_surfaces(const DatDatabase& portal, std::span<const std::uint32_t> ids,
                                                  unsigned jobs,
                                                  const StagedDirectory* thumbnails,
                                                  ProgressLine& progress) {
  std::vector<SurveyRow> rows(ids.size());
  // The first failure by index is reported, so the error does not depend on
  // which worker met one first; after any failure the rest is skipped.
  std::vector<std::optional<RunError>> failures(ids.size());
  std::atomic<bool> failed{false};

  parallel_for(ids.size(), jobs, [&](unsigned /*worker*/, std::size_t i) {
    // Once any item has failed, items not yet started are skipped and their rows stay
    // default-constructed.
    if (failed) return;
    const SurfaceDecodeResult decoded = decode_surface(portal, ids[i]);
    // A surface that fails to decode still gets a row; only a failed thumbnail write counts as a
    // failure here.
    rows[i] = survey_row(ids[i], decoded);
    if (thumbnails && rows[i].facts && rows[i].facts->has_image()) {
      if (auto written = write_thumbnail(*thumbnails, ids[i], *decoded); !written) {
        failures[i] = std::move(written.error());
        failed = true;
      }
    }
    progress.advance();
  });

  // The interrupt is checked first, so it is reported even when a thumbnail write also failed.
  if (interrupted()) return std::unexpected(interrupted_error());
  for (auto& failure : failures) {
    if (failure) return std::unexpected(std::move(*failure));
  }
  return rows;
}

}  // namespace tarnvale::workbench
