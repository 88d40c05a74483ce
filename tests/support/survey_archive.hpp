#pragma once

// A portal archive made for whole-archive surveys: a textured surface of
// every convertible pixel format (square and not), an empty texture, solid
// surfaces that hit each suggestion case of the report, and surfaces damaged
// in every way decoding can fail.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnvale::testing {

struct SurveySurface {
  std::uint32_t id = 0;
  std::string what;     // format, case or damage, for messages
  bool damaged = false;
};

struct SurveyArchive {
  std::vector<SurveySurface> surfaces;  // ascending by id
};

// Writes the archive to path; with_damage false leaves the damaged surfaces
// out (everything else is identical), for comparing the two surveys.
SurveyArchive write_survey_archive(const std::filesystem::path& path, bool with_damage = true);

}  // namespace tarnvale::testing
