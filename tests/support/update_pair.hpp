#pragma once

// Two versions of a small portal archive, as a client update leaves them:
// one surface for each way a surface can change (or not) between them,
// moved and removed surfaces, and surfaces that fail to decode in either.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnvale::testing {

// A surface of the later version and what a survey against the earlier
// one must say of it.
struct UpdatedSurface {
  std::uint32_t did = 0;
  std::string change;      // new, picture, flags, same or failed
  std::string error_note;  // for failed: what the error adds, "(decoded in the baseline)" ...
  std::string what;        // for messages
};

// A surface of the earlier version that the later one no longer holds.
struct RemovedSurfaceCase {
  std::uint32_t did = 0;
  bool pictured = true;          // it decoded in the earlier version
  std::uint32_t moved_to = 0;    // 0 when it did not move
  std::string note;              // of an ambiguous move
};

struct UpdatePair {
  std::vector<UpdatedSurface> surfaces;    // ascending by identifier
  std::vector<RemovedSurfaceCase> removed;  // ascending by identifier
};

// Writes the earlier version to `before` and the later one to `after`.
UpdatePair write_update_pair(const std::filesystem::path& before, const std::filesystem::path& after);

}  // namespace tarnvale::testing
