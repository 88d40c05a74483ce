#pragma once

#include <cstdint>
#include <string>

#include <fmt/format.h>

namespace tarnvale::workbench {

// An identifier as every table and page of the workbench writes it: "0x"
// and eight upper-case hexadecimal digits.
inline std::string hex_id(std::uint32_t id) { return fmt::format("0x{:08X}", id); }

}  // namespace tarnvale::workbench
