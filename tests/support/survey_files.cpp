/*
 * Loads survey output files into maps keyed by each row's identifier: CSV rows by their first
 * column, with the header row naming the cells, and JSON lines by their "did" field.
 */
#include "survey_files.hpp"

#include <sstream>

#include "csv_reader.hpp"
#include "file_text.hpp"

namespace tarnvale::testing {

std::map<std::string, CsvRow> csv_rows_by_did(const std::filesystem::path& path) {
  const auto records = read_csv(read_file(path));
  std::map<std::string, CsvRow> rows;
  // Row 0 is the header; at() throws when a row has fewer cells than the header, and a repeated
  // identifier overwrites the earlier row's cells.
  for (std::size_t i = 1; i < records.size(); ++i) {
    CsvRow& row = rows[records[i].at(0)];
    for (std::size_t c = 0; c < records[0].size(); ++c) row[records[0][c]] = records[i].at(c);
  }
  return rows;
}

std::map<std::string, nlohmann::json> jsonl_rows_by_did(const std::filesystem::path& path) {
  std::map<std::string, nlohmann::json> rows;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) {
    nlohmann::json row = nlohmann::json::parse(line);
    // Every line, even an empty one, must parse as JSON; a later line with the same did replaces
    // an earlier one.
    rows[row["did"].get<std::string>()] = row;
  }
  return rows;
}

}  // namespace tarnvale::testing
