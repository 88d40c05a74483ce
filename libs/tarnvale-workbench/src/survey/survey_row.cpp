/*
 * Builds one survey row from a surface identifier and its decode outcome, and picks the category a
 * row finally reports. A failed decode keeps only the error's one-line text. A decoded surface
 * gets its assessment, size, format, digest and appearance.
 */
#include "tarnvale/workbench/survey/survey_row.hpp"

namespace tarnvale::workbench {

SurveyRow survey_row(std::uint32_t did, const SurfaceDecodeResult& decoded) {
  // Every optional part starts empty, so a row with no later enrichment still has a well-defined
  // value in each field.
  SurveyRow row{.did = did, .facts = std::nullopt, .error = {}, .use = {}, .override_category = {}, .likeness = {},
                .learned = {}, .change = {}, .model = {}};
  // A failed decode still yields a row, so the surface and its error appear in the output instead
  // of vanishing.
  if (!decoded) {
    row.error = decoded.error().one_line();
    return row;
  }
  const DecodedSurface& image = *decoded;
  row.facts = SurfaceFacts{.assessment = assess_surface(image),
                           .solid = image.solid,
                           .width = image.width,
                           .height = image.height,
                           .surface_type = image.surface_type,
                           .format = image.format,
                           .texture = image.texture_id,
                           .digest = picture_digest(image.pixels, image.width, image.height),
                           .appearance = describe_appearance(image.pixels, image.width, image.height)};
  return row;
}

// An override wins over the assessed category. A row with neither an override nor facts gets an
// empty string, which the table writes as an empty cell or a JSON null.
std::string final_category(const SurveyRow& row) {
  if (row.override_category) return *row.override_category;
  return row.facts ? std::string(category_name(row.facts->assessment.category)) : std::string();
}

}  // namespace tarnvale::workbench
