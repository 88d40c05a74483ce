#pragma once

#include <span>
#include <string>

#include "survey_row.hpp"

namespace tarnvale::workbench {

// index.html of a survey: a page that works opened straight from disk (no
// server, no network; styles and script inline, thumbnails by relative
// path). One section per category with its count; within a section the
// surfaces with a suggestion come first (highlighted), then the most used
// ones when use counts are known, then by identifier. Each card shows the
// thumbnail over a checkerboard, so that alpha shows, with the identifier,
// format and size. A filter box narrows the cards by identifier or
// category; failed surfaces have a section of their own with their errors.
std::string contact_sheet_html(std::span<const SurveyRow> rows, const std::string& archive_name);

}  // namespace tarnvale::workbench
