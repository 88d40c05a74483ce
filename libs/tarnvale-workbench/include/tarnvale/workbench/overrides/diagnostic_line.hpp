#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarnvale::workbench {

enum class Severity { Error, Warning };

// A finding about a line of a file in the form compilers use, so that
// editors and CI logs jump to it: "FILE:LINE: error: MESSAGE" and a line
// feed; line 0 stands for the file as a whole ("FILE: error: MESSAGE").
std::string diagnostic_line(const std::filesystem::path& file, std::size_t line, Severity severity,
                            std::string_view message);

}  // namespace tarnvale::workbench
