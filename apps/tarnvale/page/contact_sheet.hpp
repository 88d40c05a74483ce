#pragma once

#include <span>
#include <string>

#include "page/page_changes.hpp"
#include "tarnvale/workbench/survey/survey_row.hpp"
#include "tarnvale/dat/override_table.hpp"

namespace tarnvale::workbench {

// The override table a survey was given, as the contact sheet needs it to
// write the merged table back.
struct GivenTable {
  const OverrideTable& table;
  std::string file_name;  // offered as the download's name
};

// A survey's contact sheet: index.html, a review tool that works opened
// straight from disk (no server, no network), and look-alikes.js beside it.
// The page is one file: style, script and the survey's data inline,
// thumbnails by relative path. The script draws one section per final
// category (the override when the table has one, else the heuristic's);
// within a section the surfaces with a suggestion come first, then the most
// used ones when use counts are known, then by identifier, the surfaces with
// the very same picture together (the script shows them as one card). Failed
// surfaces without an override have a section of their own. The page also
// carries the library's constants of the learned rule, and loads every
// surface's look-alikes from look-alikes.js once its first cards are drawn,
// so that it learns from the review's decisions as `survey --overrides`
// does.
//
// Review edits live in the browser's storage under a key drawn from the
// survey's data (the look-alikes too), so that two surveys keep apart and a
// survey written again with the same data finds its edits; the page merges
// them into the given table (or a new one) as a download.
//
// With a baseline, the surfaces an update made new or changed come first in
// a section of their own, and the page gets what changed and where the
// baseline's thumbnails are (contact_sheet_changes.js shows them).
struct ContactSheet {
  std::string page;         // index.html
  std::string look_alikes;  // look-alikes.js (kLookAlikesScript)
};
ContactSheet contact_sheet(std::span<const SurveyRow> rows, const std::string& archive_name,
                           const GivenTable* given = nullptr, const PageBaseline* baseline = nullptr);

}  // namespace tarnvale::workbench
