#include "tarnvale/workbench/overrides/override_findings.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tarnvale/workbench/runtime/progress_line.hpp"
#include "tarnvale/workbench/archive/record_kind.hpp"
#include "tarnvale/workbench/survey/survey.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale::workbench {

namespace {

// Why an override's identifier is no Surface of the archive, or nothing
// when it is one.
std::optional<std::string> not_a_surface(const DatDatabase& portal, ArchiveKind kind, std::string_view archive,
                                         std::uint32_t did) {
  if (!portal.entries().find(did)) return fmt::format("0x{:08X} is not in the archive {}", did, archive);
  const std::string_view record = record_kind(kind, did);
  if (record == "Surface") return std::nullopt;
  if (record.empty()) return fmt::format("0x{:08X} is not a Surface but a record of a kind the library does not read", did);
  return fmt::format("0x{:08X} is a {}, not a Surface", did, record);
}

// The warning for an override of a surveyed surface, or nothing.
std::optional<std::string> surface_warning(const CategoryOverride& entry, const SurveyRow& row) {
  if (!row.facts) {
    return fmt::format("0x{:08X} cannot be decoded, so its override cannot be compared with the heuristic (it may "
                       "still be right): {}",
                       entry.did, row.error);
  }
  if (category_name(row.facts->assessment.category) == entry.category) {
    return fmt::format("the override {} is the heuristic's own category for 0x{:08X}, so this line changes nothing",
                       entry.category, entry.did);
  }
  return std::nullopt;
}

}  // namespace

tools::RunResult<std::vector<OverrideFinding>> check_overrides(const OverrideTableReading& reading,
                                                               const DatDatabase& portal, std::string_view archive,
                                                               unsigned jobs, std::ostream& err) {
  std::vector<OverrideFinding> findings;
  for (const OverrideTableProblem& problem : reading.problems) {
    findings.push_back({.line = problem.line, .severity = Severity::Error, .message = problem.message});
  }

  const ArchiveKind kind = archive_kind(portal.entries());
  std::vector<std::uint32_t> surfaces;
  for (const CategoryOverride& entry : reading.table.entries()) {
    if (auto why = not_a_surface(portal, kind, archive, entry.did)) {
      findings.push_back({.line = entry.line, .severity = Severity::Error, .message = std::move(*why)});
    } else {
      surfaces.push_back(entry.did);
    }
  }
  std::ranges::sort(surfaces);
  std::vector<SurveyRow> rows;
  {
    ProgressLine progress(err, ProgressLine::stderr_is_terminal(), "surfaces", surfaces.size());
    rows = TRY(survey_surfaces(portal, surfaces, jobs, nullptr, progress));
  }
  for (const SurveyRow& row : rows) {
    const CategoryOverride& entry = *reading.table.find(row.did);
    if (auto warning = surface_warning(entry, row)) {
      findings.push_back({.line = entry.line, .severity = Severity::Warning, .message = std::move(*warning)});
    }
  }
  std::ranges::stable_sort(findings, {}, &OverrideFinding::line);
  return findings;
}

}  // namespace tarnvale::workbench
