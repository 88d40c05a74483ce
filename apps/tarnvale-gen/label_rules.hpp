#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarnvale_gen {

// One line of a label rules file: images whose path matches the glob
// pattern (relative to the image directory; '*' and '?' do not match '/')
// belong to the category.
struct LabelRule {
  std::string pattern;
  std::string category;
};

// Reads a CSV file whose header is pattern,category and whose every other
// line is a rule; empty lines are ignored. The reason why not, naming the
// file and the line, when it cannot be read or a line is not a rule.
std::expected<std::vector<LabelRule>, std::string> read_label_rules(const std::filesystem::path& path);

// The category of an image: with rules, the first one that matches its path
// (empty when none does); without, the first directory of its path (empty
// for an image at the top).
std::string category_of(const std::string& path, const std::optional<std::vector<LabelRule>>& rules);

}  // namespace tarnvale_gen
