#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarnvale::workbench {

// JSON values whose keys keep the order they were set in (the tables'
// column order) and whose floating-point numbers are 32-bit, so that a
// statistic is written in the shortest text that reads back to the same
// float rather than in the 17 digits of its widening to double.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                                  float>;

}  // namespace tarnvale::workbench
