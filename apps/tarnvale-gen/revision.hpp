#pragma once

#include <cstdint>
#include <filesystem>

#include "tarnvale/tools/run_error.hpp"

namespace tarnvale_gen {

// The file that tells what a revision changed, for each identifier of
// either version: did,change,moved_from.
inline constexpr const char* kRevisionFile = "revision.csv";

// Writes a later version of the pair in pair_dir (generated or made from
// images) into out, as a client update would leave it: about 2 % of the
// surfaces with an edited picture; about 1 % each of new surfaces, removed
// ones, moved ones (the same record under a new identifier) and ones whose
// flags alone changed. The cell archive and the manifest are copied as they
// are. revision.csv gives, for every identifier of either version, the
// change a survey against the earlier one must report (new, picture, flags,
// same, failed; a moved surface is new and names its old identifier in
// moved_from), or removed for an identifier only the earlier version holds.
// The same input and seed give the same output.
tarnvale::tools::RunResult<void> revise_pair(const std::filesystem::path& pair_dir, const std::filesystem::path& out,
                                             std::uint64_t seed);

}  // namespace tarnvale_gen
