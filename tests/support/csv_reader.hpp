#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnvale::testing {

// Reads RFC 4180 text (quoted fields with doubled quotes, line feed ends a
// record) into records of fields, so tests check what a spreadsheet would
// see rather than the raw bytes.
std::vector<std::vector<std::string>> read_csv(std::string_view text);

}  // namespace tarnvale::testing
