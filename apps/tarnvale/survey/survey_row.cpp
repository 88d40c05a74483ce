/*
 * Turns one surface's decode result into a survey row, and picks the category that a row finally
 * reports. A failed decode becomes a row with no facts and the error's one-line text. A successful
 * one gets assess_surface's assessment plus the decoded size, type, format, solid flag and
 * texture. Use counts and the override category start empty either way.
 */
#include "survey/survey_row.hpp"

namespace tarnvale::workbench {

SurveyRow survey_row(std::uint32_t did, const SurfaceDecodeResult& decoded) {
  if (!decoded) {
    return SurveyRow{
        .did = did, .facts = std::nullopt, .error = decoded.error().one_line(), .use = {}, .override_category = {}};
  }
  return SurveyRow{.did = did,
                   .facts = SurfaceFacts{.assessment = assess_surface(*decoded),
                                         .solid = decoded->solid,
                                         .width = decoded->width,
                                         .height = decoded->height,
                                         .surface_type = decoded->surface_type,
                                         .format = decoded->format,
                                         .texture = decoded->texture_id},
                   .error = {},
                   .use = {},
                   .override_category = {}};
}

std::string final_category(const SurveyRow& row) {
  // An override category wins over the heuristic's. A row with neither an override nor facts gives
  // the empty string.
  if (row.override_category) return *row.override_category;
  return row.facts ? std::string(category_name(row.facts->assessment.category)) : std::string();
}

}  // namespace tarnvale::workbench
