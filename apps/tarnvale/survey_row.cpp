/*
 * Builds a survey row from one surface's decode result. On failure the row keeps only the DID and
 * the error's one-line text. On success it carries assess_surface's verdict and the decoded width,
 * height, type, format, solid flag and texture id, with use counts left empty.
 */
#include "survey_row.hpp"

namespace tarnvale::workbench {

SurveyRow survey_row(std::uint32_t did, const SurfaceDecodeResult& decoded) {
  if (!decoded) return SurveyRow{.did = did, .facts = std::nullopt, .error = decoded.error().one_line(), .use = {}};
  return SurveyRow{.did = did,
                   .facts = SurfaceFacts{.assessment = assess_surface(*decoded),
                                         .solid = decoded->solid,
                                         .width = decoded->width,
                                         .height = decoded->height,
                                         .surface_type = decoded->surface_type,
                                         .format = decoded->format,
                                         .texture = decoded->texture_id},
                   .error = {},
                   .use = {}};
}

}  // namespace tarnvale::workbench
