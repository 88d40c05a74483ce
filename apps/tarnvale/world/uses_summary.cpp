/*
 * Formats the closing figures of a uses scan: a multi-line summary, the one-line form that a
 * survey with use counts adds to its own summary, and a warning when many portal records
 * referenced by the cell archive are missing from the portal archive. Both figure texts take their
 * reference count from total_refs, the sum over the per-surface totals.
 */
#include "world/uses_summary.hpp"

#include <fmt/format.h>

namespace tarnvale::workbench {

namespace {

std::uint64_t total_refs(std::span<const SurfaceTotal> totals) {
  std::uint64_t refs = 0;
  for (const SurfaceTotal& t : totals) refs += t.refs;
  return refs;
}

}  // namespace

std::string uses_summary(const WorldUses& world, std::span<const SurfaceTotal> totals, const LargestCount& largest,
                         double seconds) {
  return fmt::format("Scanned {} landblocks in {:.1f} s\n"
                     "Skipped:     {} records\n"
                     "Surfaces:    {} used\n"
                     "References:  {}\n"
                     "World map:   {}\n",
                     world.landblocks.size(), seconds, world.skipped.size(), totals.size(), total_refs(totals),
                     largest_count_text(largest));
}

std::string survey_use_line(const WorldUses& world, std::span<const SurfaceTotal> totals) {
  return fmt::format("Uses:        {} references to {} surfaces in {} landblocks, {} records skipped\n",
                     total_refs(totals), totals.size(), world.landblocks.size(), world.skipped.size());
}

std::string version_mismatch_warning(const WorldUses& world) {
  // The warning comes only when more than a tenth is absent. 10 absent of 100 gives 100 <= 100, so
  // no warning; 11 gives 110 > 100, so a warning. No records at all gives 0 <= 0 and no warning.
  if (world.portal_absent * 10 <= world.portal_records) return "";
  return fmt::format("Warning: {} of the {} portal records the cell archive references are not in the portal archive; "
                     "the two archives may not belong to the same client version\n",
                     world.portal_absent, world.portal_records);
}

}  // namespace tarnvale::workbench
