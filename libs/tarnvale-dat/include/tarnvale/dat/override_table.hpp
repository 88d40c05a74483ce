#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvale {

// The table of hand-made category overrides that a renderer reads beside
// the heuristic: for some Surfaces, the category to use instead of the one
// the classifier gives. A team keeps it in version control as UTF-8 CSV
// (RFC 4180 quoting, LF or CR LF line endings):
//
//   # comments start with '#'; blank lines are ignored
//   did,category,note
//   0x08000123,Stone,grey cliff face the classifier calls Generic
//   0x08000456,Cloth,
//
// The first line that is neither blank nor a comment is the header: `did`
// and `category` are required, `note` is optional, in any order.

// The columns a table may have.
enum class OverrideColumn { Did, Category, Note };

// One override: the renderer's category for one Surface.
struct CategoryOverride {
  std::uint32_t did = 0;
  std::string category;
  std::string note;       // empty when the table has no note column
  std::size_t line = 0;   // 1-based number of the line where its record starts
};

// A record of the file as it stands (comment, blank line, header or
// override), kept so that a table can be written back with its lines
// unchanged and in their order.
struct OverrideTableLine {
  std::size_t line = 0;               // 1-based number of its first physical line
  std::string text;                   // without its line ending; a quoted field may span lines
  std::optional<std::size_t> entry;   // index into entries() for an override
};

// What is wrong with one line of a table.
struct OverrideTableProblem {
  std::size_t line = 0;  // 1-based
  std::string message;   // what is wrong, without file or line
};

class OverrideTable {
 public:
  // Every problem of the text, in line order; a table with problems is
  // never returned.
  static std::expected<OverrideTable, std::vector<OverrideTableProblem>> parse(std::string_view text);

  // A table with the header did,category,note and nothing else.
  static OverrideTable empty();

  const std::vector<OverrideColumn>& columns() const { return columns_; }
  bool has_note() const;
  const std::vector<CategoryOverride>& entries() const { return entries_; }
  const std::vector<OverrideTableLine>& lines() const { return lines_; }

  // The override of a surface, or null.
  const CategoryOverride* find(std::uint32_t did) const;

  // One record in this table's column order (the note left out when the
  // table has no note column), RFC 4180 quoted, ending in "\n"; the
  // identifier as 0x and eight upper-case digits.
  std::string format_record(const CategoryOverride& entry) const;

 private:
  std::vector<OverrideColumn> columns_;
  std::vector<CategoryOverride> entries_;  // in line order
  std::vector<OverrideTableLine> lines_;
};

// A table read from a file: the file's own failure (missing, unreadable) is
// one problem at line 0.
std::expected<OverrideTable, std::vector<OverrideTableProblem>> load_override_table(const std::filesystem::path& path);

}  // namespace tarnvale
