/*
 * Loads surfaces whose category has been decided and turns them into labelled examples.
 * read_decided_surfaces accepts either a labels.csv, recognised by its exact header, or anything
 * load_override_table reads. survey_decided then surveys each distinct identifier once.
 * labelled_surfaces joins the decisions with those survey rows, keeping only surfaces that decoded
 * to an image and counting the rest as skipped.
 */
#include "tarnvale/workbench/model/decided_surfaces.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "tarnvale/dat/hex_identifier.hpp"
#include "tarnvale/dat/override_table.hpp"
#include "tarnvale/workbench/runtime/progress_line.hpp"
#include "tarnvale/workbench/survey/survey.hpp"

namespace tarnvale::workbench {

namespace {

constexpr std::string_view kLabelsHeader = "did,category,image";

// labels.csv as the generator writes it: an identifier, a category or
// nothing, and the image's path (which may itself hold commas).
tools::RunResult<std::vector<DecidedSurface>> read_labels(std::istream& in, const std::filesystem::path& path) {
  std::vector<DecidedSurface> out;
  std::string line;
  // The header is read past without a check, and numbering starts at 2 so that a reported number
  // matches the line in the file.
  std::getline(in, line);
  for (std::size_t number = 2; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::size_t first = line.find(',');
    // Only the first two commas split the line, so an image path containing commas stays whole in
    // the third field; a line with fewer than two commas is rejected.
    const std::size_t second = first == std::string::npos ? first : line.find(',', first + 1);
    const auto did = parse_hex_identifier(std::string_view(line).substr(0, first));
    if (second == std::string::npos || !did) {
      return std::unexpected(tools::RunError(fmt::format("{}:{}: not a line of did,category,image", path.string(), number)));
    }
    std::string category = line.substr(first + 1, second - first - 1);
    // A line with an empty category is left out without being reported.
    if (!category.empty()) out.push_back({*did, std::move(category)});
  }
  return out;
}

}  // namespace

tools::RunResult<std::vector<DecidedSurface>> read_decided_surfaces(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string first_line;
  if (in && std::getline(in, first_line)) {
    if (!first_line.empty() && first_line.back() == '\r') first_line.pop_back();
    if (first_line == kLabelsHeader) {
      // Rewinds so that read_labels reads the header line again and skips it itself.
      in.seekg(0);
      return read_labels(in, path);
    }
  }
  auto table = load_override_table(path);
  if (!table) {
    const OverrideTableProblem& p = table.error().front();
    return std::unexpected(tools::RunError(p.line ? fmt::format("{}:{}: {}", path.string(), p.line, p.message)
                                                  : fmt::format("{}: {}", path.string(), p.message)));
  }
  std::vector<DecidedSurface> out;
  for (const CategoryOverride& entry : table->entries()) out.push_back({entry.did, entry.category});
  return out;
}

tools::RunResult<std::vector<SurveyRow>> survey_decided(const DatDatabase& portal,
                                                        const std::vector<DecidedSurface>& decided, unsigned jobs,
                                                        std::ostream& err) {
  std::vector<std::uint32_t> ids;
  for (const DecidedSurface& d : decided) ids.push_back(d.did);
  std::ranges::sort(ids);
  // Sorting and dropping duplicates surveys each identifier once, even when the decisions list it
  // more than once.
  ids.erase(std::ranges::unique(ids).begin(), ids.end());
  ProgressLine progress(err, ProgressLine::stderr_is_terminal(), "surfaces", ids.size());
  return survey_surfaces(portal, ids, jobs, nullptr, progress);
}

const SurfaceFacts* decoded_facts(const std::vector<SurveyRow>& rows, std::uint32_t did) {
  const auto row = std::ranges::lower_bound(rows, did, {}, &SurveyRow::did);
  // Null when the identifier has no row, failed to decode, or decoded without an image.
  if (row == rows.end() || row->did != did || !row->facts || !row->facts->has_image()) return nullptr;
  return &*row->facts;
}

MaterialInputs material_inputs(const SurfaceFacts& facts) {
  return {facts.appearance, facts.assessment.stats, facts.assessment.category};
}

std::vector<LabelledSurface> labelled_surfaces(const std::vector<SurveyRow>& rows,
                                               const std::vector<DecidedSurface>& decided, const std::string& source,
                                               std::size_t& skipped) {
  std::vector<LabelledSurface> out;
  for (const DecidedSurface& d : decided) {
    if (const SurfaceFacts* facts = decoded_facts(rows, d.did)) {
      out.push_back({material_features(material_inputs(*facts)), d.category, source});
    } else {
      ++skipped;
    }
  }
  return out;
}

}  // namespace tarnvale::workbench
