#pragma once

#include <string_view>

namespace tarnvale::workbench {

// The fixed parts of the contact sheet, kept as files of their own beside
// this header (contact_sheet.html, .css and the contact_sheet*.js scripts)
// and embedded at build time:
// the page's template with its {{title}}, {{style}}, {{data}} and {{script}}
// markers, the style sheet, and the scripts joined in load order.
extern const std::string_view kContactSheetTemplate;
extern const std::string_view kContactSheetStyle;
extern const std::string_view kContactSheetScript;

}  // namespace tarnvale::workbench
