#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/material_model.hpp"
#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/workbench/survey/survey_row.hpp"

namespace tarnvale::workbench {

// A surface and the category someone decided for it.
struct DecidedSurface {
  std::uint32_t did = 0;
  std::string category;
};

// The decisions of a file: an override table (did,category[,note]), or the
// labels.csv that tarnvale-gen --from-images writes (did,category,image),
// whose rows without a category (solid colours) are skipped. A table with
// problems fails with its first one, named by file and line.
tools::RunResult<std::vector<DecidedSurface>> read_decided_surfaces(const std::filesystem::path& path);

// The rows of the decided surfaces alone, in identifier order, decoded on
// `jobs` workers with progress on err: no look-alikes, no other surface. A
// decided identifier the archive has no Surface for is a row with its error.
tools::RunResult<std::vector<SurveyRow>> survey_decided(const DatDatabase& portal,
                                                        const std::vector<DecidedSurface>& decided, unsigned jobs,
                                                        std::ostream& err);

// The facts of the decoded surface `did` among rows in identifier order, or
// null when it is not there or has no picture.
const SurfaceFacts* decoded_facts(const std::vector<SurveyRow>& rows, std::uint32_t did);

// What the material model reads of a decoded surface.
MaterialInputs material_inputs(const SurfaceFacts& facts);

// The decided surfaces of one archive's survey rows, labelled for training
// with `source`; a decision for a surface that did not decode, or is not in
// the archive, teaches nothing and is counted in skipped.
std::vector<LabelledSurface> labelled_surfaces(const std::vector<SurveyRow>& rows,
                                               const std::vector<DecidedSurface>& decided, const std::string& source,
                                               std::size_t& skipped);

}  // namespace tarnvale::workbench
