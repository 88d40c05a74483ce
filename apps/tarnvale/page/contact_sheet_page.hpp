#pragma once

#include <string_view>

namespace tarnvale::workbench {

// The fixed parts of the contact sheet, kept as files of their own beside
// this header and embedded at build time (see CMakeLists.txt):
// contact_sheet.html, the page's template with its {{title}}, {{style}},
// {{data}} and {{script}} markers; the style sheets; and the scripts
// (page_common.js, then contact_sheet*.js and the parts built on them),
// joined in the order they run.
extern const std::string_view kContactSheetTemplate;
extern const std::string_view kContactSheetStyle;
extern const std::string_view kContactSheetScript;

}  // namespace tarnvale::workbench
