#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tarnvale::workbench {

// One comma-separated line (RFC 4180) ending in a line feed: a field that
// holds a comma, a quote, a carriage return or a line feed is quoted, with
// its quotes doubled; other fields are written as they are.
std::string csv_line(std::span<const std::string> fields);

}  // namespace tarnvale::workbench
