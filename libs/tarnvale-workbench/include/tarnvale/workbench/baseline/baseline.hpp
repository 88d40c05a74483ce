#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tarnvale/dat/picture_digest.hpp"
#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

// What an earlier survey knew of one surface: enough to tell what a client
// update changed without the earlier archive.
struct BaselineSurface {
  std::uint32_t did = 0;
  std::optional<PictureDigest> picture;  // absent when it failed to decode
  std::uint32_t surface_type = 0;
  bool solid = false;
  std::optional<std::uint32_t> texture;  // absent for a solid surface
};

// An earlier survey, as its surfaces.jsonl holds it.
class Baseline {
 public:
  explicit Baseline(std::vector<BaselineSurface> surfaces);

  // In ascending identifier order.
  const std::vector<BaselineSurface>& surfaces() const { return surfaces_; }
  const BaselineSurface* find(std::uint32_t did) const;

 private:
  std::vector<BaselineSurface> surfaces_;
};

// The file of a survey's output directory that is the next survey's baseline.
inline constexpr const char* kBaselineFile = "surfaces.jsonl";

// Reads the baseline of an earlier survey's output directory, as untrusted
// input: a directory that is missing or holds no surfaces.jsonl, a line that
// is not a JSON object with a "did" (named by file and line), and a file
// written before surveys recorded pictures are clear errors. Its lines are
// read on `jobs` workers; the first problem in line order is the one
// reported, whatever the number.
tools::RunResult<Baseline> read_baseline(const std::filesystem::path& dir, unsigned jobs = 1);

}  // namespace tarnvale::workbench
