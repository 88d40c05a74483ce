#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace tarnvale::testing {

// A survey's table row: column name to cell.
using CsvRow = std::map<std::string, std::string>;

// surfaces.csv (or any table whose first column is the identifier) as rows
// by identifier, so tests compare surfaces rather than line positions.
std::map<std::string, CsvRow> csv_rows_by_did(const std::filesystem::path& path);

// surfaces.jsonl as objects by their "did".
std::map<std::string, nlohmann::json> jsonl_rows_by_did(const std::filesystem::path& path);

}  // namespace tarnvale::testing
