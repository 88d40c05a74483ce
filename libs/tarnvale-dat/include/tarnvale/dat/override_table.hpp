#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
// and `category` are required, `note` is optional, in any order. `did` is
// read as the tools read --did (parse_hex_identifier); a category is 1 to 64
// ASCII letters, digits, blanks, '-' and '_', starting with a letter and not
// ending with a blank: a name the library prints (category_name) or a class
// of the renderer's own, but never a printed name in other letter case. A
// note is any text. An identifier may appear on one line only. Blank lines
// (nothing but spaces and tabs) are ignored, and a line whose first
// character is '#' is a comment. A byte order mark at the start is allowed.

// The columns a table may have.
enum class OverrideColumn { Did, Category, Note };

// The column's name in a header: "did", "category" or "note".
std::string_view column_name(OverrideColumn column);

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
  std::string ending;                 // "\n", "\r\n", or "" for a last line without one
};

// What is wrong with one line of a table.
struct OverrideTableProblem {
  std::size_t line = 0;  // 1-based; 0 for the file as a whole (it cannot be read)
  std::string message;   // what is wrong, without file or line
};

struct OverrideTableReading;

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

  // The line ending for records added to the table: CR LF when its header
  // line ends so, else LF.
  std::string_view line_ending() const { return line_ending_; }

  // One record in this table's column order (the note left out when the
  // table has no note column), RFC 4180 quoted, ending in line_ending(); the
  // identifier as 0x and eight upper-case digits. A field is quoted when it
  // holds a comma, a quote or a line break, or starts with '#' (so that a
  // record never reads back as a comment).
  std::string format_record(const CategoryOverride& entry) const;

  // The lines as they stand, each with its ending: the text that was read.
  std::string text() const;

 private:
  friend OverrideTableReading read_override_table(std::string_view text);

  std::vector<OverrideColumn> columns_;
  std::vector<CategoryOverride> entries_;  // in line order
  std::vector<OverrideTableLine> lines_;
  std::vector<std::pair<std::uint32_t, std::size_t>> index_;  // (did, entry), ascending by did
  std::string_view line_ending_ = "\n";
};

// What a reading of a table found: the table of every line that reads well,
// and the problems of the others, in line order. Only a checker should look
// at a table with problems; everyone else uses OverrideTable::parse.
struct OverrideTableReading {
  OverrideTable table;
  std::vector<OverrideTableProblem> problems;
};

OverrideTableReading read_override_table(std::string_view text);

// The same for a file: a file that cannot be read is one problem at line 0.
OverrideTableReading read_override_table_file(const std::filesystem::path& path);

// A table read from a file: the file's own failure (missing, unreadable) is
// one problem at line 0.
std::expected<OverrideTable, std::vector<OverrideTableProblem>> load_override_table(const std::filesystem::path& path);

}  // namespace tarnvale
