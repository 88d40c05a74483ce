#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "tarnvale/workbench/output/staged_directory.hpp"
#include "tarnvale/workbench/runtime/progress_line.hpp"
#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/workbench/survey/survey_row.hpp"
#include "tarnvale/dat/dat_database.hpp"

namespace tarnvale::workbench {

// The identifiers of the archive's Surfaces (top byte 0x08), ascending.
std::vector<std::uint32_t> surface_ids(const DatDatabase& portal);

// Decodes, measures, classifies and advises on the given Surfaces of the
// portal archive, each exactly as surface-dump does for one, on `jobs`
// workers.
// With a thumbnail directory (staged: nobody sees it until it is
// committed), each decoded surface's thumbnail is written there as a PNG as
// soon as its row is made, and its pixels are released then: no more than one image per worker is alive at a time. The rows are
// in identifier order whatever the number of workers; a surface that does
// not decode is a row with its error. Fails only when a thumbnail cannot
// be written or the run is interrupted.
tools::RunResult<std::vector<SurveyRow>> survey_surfaces(const DatDatabase& portal, std::span<const std::uint32_t> ids,
                                                         unsigned jobs,
                                                         const StagedDirectory* thumbnails,
                                                         ProgressLine& progress);

// The thumbnail of a decoded surface as a new PNG file of the directory.
tools::RunResult<void> write_thumbnail(const StagedDirectory& directory, std::uint32_t did,
                                       const DecodedSurface& surface);

}  // namespace tarnvale::workbench
