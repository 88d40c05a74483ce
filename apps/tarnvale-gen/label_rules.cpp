/*
 * Loads pattern,category rules from a CSV file and maps an image path to a category, either by the
 * first matching glob or, without rules, by the path's first directory. read_label_rules rejects a
 * file whose header or any later line is malformed, reporting the 1-based line.
 */
#include "label_rules.hpp"

#include <fnmatch.h>

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "csv_reader.hpp"

namespace tarnvale_gen {

std::expected<std::vector<LabelRule>, std::string> read_label_rules(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  if (!file || !(text << file.rdbuf())) return std::unexpected(fmt::format("cannot read {}", path.string()));
  auto records = tarnvale::testing::read_csv(text.str());
  // Lines may end in CR LF.
  for (auto& fields : records) {
    // Only the last field can carry the CR, so stripping it there lets the header comparison and
    // the category text match files saved with CR LF.
    if (!fields.empty() && fields.back().ends_with('\r')) fields.back().pop_back();
  }
  if (records.empty() || records.front() != std::vector<std::string>{"pattern", "category"}) {
    return std::unexpected(fmt::format("{}: the first line must be pattern,category", path.string()));
  }
  std::vector<LabelRule> rules;
  for (std::size_t line = 1; line < records.size(); ++line) {
    const auto& fields = records[line];
    // A blank line parses as one empty field and is skipped, not rejected.
    if (fields.size() == 1 && fields[0].empty()) continue;
    if (fields.size() != 2 || fields[0].empty() || fields[1].empty()) {
      return std::unexpected(
          fmt::format("{}: line {} is not a pattern and a category", path.string(), line + 1));
    }
    rules.push_back({fields[0], fields[1]});
  }
  return rules;
}

std::string category_of(const std::string& path, const std::optional<std::vector<LabelRule>>& rules) {
  if (!rules) {
    const auto slash = path.find('/');
    // Without rules, "stone/a.png" gives "stone" and "a.png" gives the empty category.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
  }
  for (const LabelRule& rule : *rules) {
    if (::fnmatch(rule.pattern.c_str(), path.c_str(), FNM_PATHNAME) == 0) return rule.category;
  }
  return {};
}

}  // namespace tarnvale_gen
