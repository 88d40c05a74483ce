#pragma once

#include <string_view>

namespace tarnvale::workbench {

// The fixed parts of the contact sheet: the style sheet and the script
// (filtering, counts, thumbnail check), kept apart from the code that lays
// out the cards.
extern const std::string_view kContactSheetStyle;
extern const std::string_view kContactSheetScript;

}  // namespace tarnvale::workbench
