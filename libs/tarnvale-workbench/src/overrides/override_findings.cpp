/*
 * Checks an override table against an archive and returns findings, each tied to a table line.
 * Reading problems become errors first. Each entry whose identifier is absent from the archive, or
 * is not a Surface, also becomes an error. The surveyed rows then give warnings for undecodable
 * surfaces and for overrides that equal the heuristic's own category. With a baseline, surfaces
 * new since the baseline are decoded as well, so changed pictures are flagged and an absent
 * identifier's error can say where its surface moved.
 */
#include "tarnvale/workbench/overrides/override_findings.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tarnvale/workbench/runtime/progress_line.hpp"
#include "tarnvale/workbench/archive/record_kind.hpp"
#include "tarnvale/workbench/baseline/surface_change.hpp"
#include "tarnvale/workbench/survey/survey.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale::workbench {

namespace {

// Why an override's identifier is no Surface of the archive, or nothing
// when it is one.
std::optional<std::string> not_a_surface(const DatDatabase& portal, ArchiveKind kind, std::string_view archive,
                                         std::uint32_t did) {
  // Absence from the archive is tested first. record_kind then names the record's kind, and an
  // empty name means a kind that the library does not read.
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

// The error of a line whose surface is gone says where it moved.
void add_moves(std::vector<OverrideFinding>& findings, std::span<const CategoryOverride* const> missing,
               std::span<const RemovedSurface> removed) {
  for (const CategoryOverride* entry : missing) {
    const auto gone = std::ranges::lower_bound(removed, entry->did, {}, &RemovedSurface::did);
    if (gone == removed.end() || gone->did != entry->did || !gone->moved_to) continue;
    // The error that is extended is the first one on this entry's line.
    const auto finding = std::ranges::find_if(findings, [&](const OverrideFinding& f) {
      return f.line == entry->line && f.severity == Severity::Error;
    });
    finding->message += fmt::format("; moved to 0x{:08X}", *gone->moved_to);
    // A surface moved to 0x08000123 with three candidates gets "; moved to 0x08000123 (one of 3)"
    // added to its error.
    if (gone->candidates > 1) finding->message += fmt::format(" (one of {})", gone->candidates);
  }
}

}  // namespace

tools::RunResult<std::vector<OverrideFinding>> check_overrides(const OverrideTableReading& reading,
                                                               const DatDatabase& portal, std::string_view archive,
                                                               unsigned jobs, std::ostream& err,
                                                               const Baseline* baseline) {
  std::vector<OverrideFinding> findings;
  for (const OverrideTableProblem& problem : reading.problems) {
    findings.push_back({.line = problem.line, .severity = Severity::Error, .message = problem.message});
  }

  const ArchiveKind kind = archive_kind(portal.entries());
  std::vector<std::uint32_t> surfaces;
  std::vector<const CategoryOverride*> missing;
  for (const CategoryOverride& entry : reading.table.entries()) {
    if (auto why = not_a_surface(portal, kind, archive, entry.did)) {
      findings.push_back({.line = entry.line, .severity = Severity::Error, .message = std::move(*why)});
      // Only identifiers that are missing from the archive can have moved; a present record of
      // another kind keeps its plain error.
      if (!portal.entries().find(entry.did)) missing.push_back(&entry);
    } else {
      surfaces.push_back(entry.did);
    }
  }
  // With a baseline, the new surfaces are decoded too: one of them may hold
  // the picture of a surface that is gone.
  const std::vector<std::uint32_t> held = baseline ? surface_ids(portal) : std::vector<std::uint32_t>();
  // Sorting and deduplicating merges table surfaces with new ones that may also be named in the
  // table: surfaces {5, 2} and new {2, 9} are decoded as {2, 5, 9}.
  std::vector<std::uint32_t> decoded = surfaces;
  for (std::uint32_t did : held) {
    if (!baseline->find(did)) decoded.push_back(did);
  }
  std::ranges::sort(decoded);
  decoded.erase(std::ranges::unique(decoded).begin(), decoded.end());
  std::vector<SurveyRow> rows;
  {
    // The block limits the progress line's lifetime to the survey itself.
    ProgressLine progress(err, ProgressLine::stderr_is_terminal(), "surfaces", decoded.size());
    // No thumbnail directory is passed, so nothing is written; a failed survey ends the check with
    // its error.
    rows = TRY(survey_surfaces(portal, decoded, jobs, nullptr, progress));
  }
  for (const SurveyRow& row : rows) {
    // Rows of new surfaces that the table does not name have no entry and give no warning.
    const CategoryOverride* entry = reading.table.find(row.did);
    if (!entry) continue;
    if (auto warning = surface_warning(*entry, row)) {
      findings.push_back({.line = entry->line, .severity = Severity::Warning, .message = std::move(*warning)});
    }
    // Only a change of picture since the baseline is reported here.
    if (baseline && surface_change(row, baseline->find(row.did)) == SurfaceChange::Picture) {
      findings.push_back(
          {.line = entry->line, .severity = Severity::Warning, .message = "picture changed since the baseline: review"});
    }
  }
  if (baseline) add_moves(findings, missing, removed_surfaces(*baseline, held, rows));
  // Within one line, the stable sort keeps the order in which findings were added: reading
  // problems, then kind errors, then warnings.
  std::ranges::stable_sort(findings, {}, &OverrideFinding::line);
  return findings;
}

}  // namespace tarnvale::workbench
