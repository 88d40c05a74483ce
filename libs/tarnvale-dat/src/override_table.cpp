/*
 * Reads an override table, CSV whose header names did, category and note columns, into an
 * OverrideTable that keeps every input line, so text() gives the input back, along with the parsed
 * entries and an index sorted by identifier. TableReader makes one pass: comment and blank lines
 * are kept as they are, the first other record is the header, and later records are entries. Each
 * problem is collected with its line instead of stopping the read. parse and load_override_table
 * turn any collected problem into failure, and format_record writes an entry in the header's
 * column order and line ending.
 */
#include "tarnvale/dat/override_table.hpp"

#include <algorithm>
#include <map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "csv_record.hpp"
#include "override_category.hpp"
#include "tarnvale/dat/archive_file.hpp"
#include "tarnvale/dat/hex_identifier.hpp"
#include "utf8.hpp"

namespace tarnvale {

namespace {

// The UTF-8 byte order mark, stripped before CSV reading and put back on the first kept line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Far above any real table (a client's few thousand surfaces take well under
// a megabyte), so that a wrong path (an archive) is refused before it is read.
constexpr std::uint64_t kMaxTableBytes = 64u << 20;

// Compares exactly against column_name, so "Did" or "did " is an unknown column.
std::optional<OverrideColumn> column_named(std::string_view name) {
  for (OverrideColumn column : {OverrideColumn::Did, OverrideColumn::Category, OverrideColumn::Note}) {
    if (column_name(column) == name) return column;
  }
  return std::nullopt;
}

// An empty line also counts as blank.
bool is_blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// A field as RFC 4180 writes it: quoted, with its quotes doubled, when it
// holds what would otherwise end or split it.
std::string quoted_if_needed(std::string_view field) {
  // A field starting with '#' is quoted as well, because a line starting with '#' would be read
  // back as a comment. Example: a"b becomes "a""b".
  if (field.find_first_of(",\"\r\n") == std::string_view::npos && !field.starts_with('#')) return std::string(field);
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// Reads a table line by line, collecting what the table is made of and the
// problems of the lines that do not read.
class TableReader {
 public:
  void read(std::string_view text) {
    const bool marked = text.starts_with(kByteOrderMark);
    CsvRecordReader reader(text.substr(marked ? kByteOrderMark.size() : 0));
    while (!reader.at_end()) {
      const std::string_view line = reader.peek_line();
      // Comments and blank lines are tested before the header, so they may come before it. They
      // are kept whole and produce no entry.
      if (line.starts_with('#') || is_blank(line)) {
        keep(reader.take_line());
      } else if (!header_read_) {
        read_header(reader.take_record());
      } else {
        read_entry(reader.take_record());
      }
    }
    // The problem is placed at the reader's line once all input is consumed.
    if (!header_read_) {
      problem(reader.line(), "the table has no header: its first line that is neither blank nor a comment must name "
                             "the columns, such as did,category,note");
    }
    // The mark stays with the first line, so that the lines give back the text.
    if (marked && !lines.empty()) lines.front().text.insert(0, kByteOrderMark);
  }

  // The recognised columns in header order; unknown header names are left out.
  std::vector<OverrideColumn> columns;
  // Only records that passed every check.
  std::vector<CategoryOverride> entries;
  // Every line read, in order, including failed ones, so the table's text can be rebuilt.
  std::vector<OverrideTableLine> lines;
  std::vector<OverrideTableProblem> problems;
  // Only the header's ending decides this; later lines keep their own endings.
  bool crlf = false;  // the header line ends in CR LF

 private:
  // The position of each column in a record, once the header is read.
  struct Layout {
    // Counts every header field, unknown ones included, and every record must have exactly this
    // many.
    std::size_t fields = 0;
    // All header names, kept only for the field-count message.
    std::vector<std::string> names;
    std::optional<std::size_t> did, category, note;
  };

  // entry is the index into entries of the entry this line produced, if any.
  void keep(const CsvRecord& record, std::optional<std::size_t> entry = std::nullopt) {
    lines.push_back(OverrideTableLine{.line = record.line,
                                      .text = std::string(record.text),
                                      .entry = entry,
                                      .ending = std::string(record.ending)});
  }

  void problem(std::size_t line, std::string message) {
    problems.push_back(OverrideTableProblem{.line = line, .message = std::move(message)});
  }

  // The record's quoting or encoding problem, if it has one.
  bool reads_as_text(const CsvRecord& record) {
    if (!record.problem.empty()) {
      problem(record.line, std::string(record.problem));
      return false;
    }
    if (!is_valid_utf8(record.text)) {
      problem(record.line, "the line is not valid UTF-8");
      return false;
    }
    return true;
  }

  void read_header(const CsvRecord& record) {
    // Set before any check, so even an unreadable header ends the search for one. Later records
    // are then treated as entries, and they are only kept because no layout exists.
    header_read_ = true;
    keep(record);
    crlf = record.ending == "\r\n";
    // An unreadable header leaves layout_ unset.
    if (!reads_as_text(record)) return;
    Layout layout{.fields = record.fields.size(), .names = record.fields, .did = {}, .category = {}, .note = {}};
    bool usable = true;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      const std::string& name = record.fields[i];
      const std::optional<OverrideColumn> column = column_named(name);
      // An unknown column does not make the header unusable; its field is counted but ignored.
      if (!column) {
        problem(record.line, fmt::format("unknown column \"{}\"; the columns are did, category and note", name));
        continue;
      }
      std::optional<std::size_t>& position = *column == OverrideColumn::Did        ? layout.did
                                             : *column == OverrideColumn::Category ? layout.category
                                                                                   : layout.note;
      // A column named twice makes the header unusable.
      if (position) {
        problem(record.line, fmt::format("the column \"{}\" is named twice", name));
        usable = false;
        continue;
      }
      position = i;
      columns.push_back(*column);
    }
    // did and category are required; note may be absent.
    for (const auto& [position, name] : {std::pair(layout.did, "did"), std::pair(layout.category, "category")}) {
      if (position) continue;
      problem(record.line, fmt::format("the header names no \"{}\" column; the first line that is neither blank nor a "
                                       "comment names the columns, such as did,category,note",
                                       name));
      usable = false;
    }
    // Without a usable header the records cannot be read; they are kept as lines.
    if (usable) layout_ = std::move(layout);
  }

  void read_entry(const CsvRecord& record) {
    // Each early return still keeps the line, with no entry, so failed lines survive in text().
    if (!layout_) return keep(record);
    if (!reads_as_text(record)) return keep(record);
    // The field count must match the header exactly, unknown columns included.
    if (record.fields.size() != layout_->fields) {
      problem(record.line, fmt::format("the line has {} fields where the header has {} ({})", record.fields.size(),
                                       layout_->fields, fmt::join(layout_->names, ",")));
      return keep(record);
    }
    const std::string& did_text = record.fields[*layout_->did];
    const std::string& category = record.fields[*layout_->category];
    bool good = true;
    const auto did = parse_hex_identifier(did_text);
    if (!did) {
      problem(record.line, fmt::format("the did \"{}\" is not a hexadecimal identifier: {}", did_text, did.error()));
      good = false;
    } else if (const auto [first, added] = first_lines_.try_emplace(*did, record.line); !added) {
      // Prints the identifier as eight upper-case hex digits, e.g. 0x0000ABCD.
      problem(record.line, fmt::format("0x{:08X} is overridden twice: on line {} and on this line", *did, first->second));
      good = false;
    }
    // Checked even when the did failed, so one line can report two problems.
    if (auto why = category_problem(category)) {
      problem(record.line, std::move(*why));
      good = false;
    }
    if (!good) return keep(record);
    entries.push_back(CategoryOverride{.did = *did,
                                       .category = category,
                                       .note = layout_->note ? record.fields[*layout_->note] : std::string(),
                                       .line = record.line});
    // The entry was just pushed, so its index is size() - 1.
    keep(record, entries.size() - 1);
  }

  bool header_read_ = false;
  std::optional<Layout> layout_;
  std::map<std::uint32_t, std::size_t> first_lines_;  // identifier -> the line that overrides it first
};

}  // namespace

std::string_view column_name(OverrideColumn column) {
  switch (column) {
    case OverrideColumn::Did: return "did";
    case OverrideColumn::Category: return "category";
    case OverrideColumn::Note: return "note";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

OverrideTableReading read_override_table(std::string_view text) {
  TableReader reader;
  reader.read(text);
  OverrideTable table;
  table.columns_ = std::move(reader.columns);
  table.entries_ = std::move(reader.entries);
  table.lines_ = std::move(reader.lines);
  // Without a header, or with an LF header, new records end in "\n".
  table.line_ending_ = reader.crlf ? "\r\n" : "\n";
  // Duplicate identifiers were rejected, so each did appears once in the index and find has at
  // most one match.
  for (std::size_t i = 0; i < table.entries_.size(); ++i) table.index_.emplace_back(table.entries_[i].did, i);
  std::ranges::sort(table.index_);
  return OverrideTableReading{.table = std::move(table), .problems = std::move(reader.problems)};
}

OverrideTableReading read_override_table_file(const std::filesystem::path& path) {
  auto failed = [](std::string message) {
    return OverrideTableReading{.table = {}, .problems = {OverrideTableProblem{.line = 0, .message = std::move(message)}}};
  };
  const auto file = ArchiveFile::open(path);
  if (!file) return failed(fmt::format("cannot open the table: {}", file.error().message));
  // The size is checked before the buffer is allocated, so an oversized file is never read.
  if (file->size() > kMaxTableBytes) {
    return failed(fmt::format("the file has {} bytes, more than an override table may have ({})", file->size(),
                              kMaxTableBytes));
  }
  std::string text(file->size(), '\0');
  if (const auto read = file->read_exact_at(0, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
      !read) {
    return failed(fmt::format("cannot read the table: {}", read.error().message));
  }
  return read_override_table(text);
}

std::expected<OverrideTable, std::vector<OverrideTableProblem>> OverrideTable::parse(std::string_view text) {
  OverrideTableReading reading = read_override_table(text);
  // Any problem fails the whole parse, even one such as an unknown column that still left usable
  // entries.
  if (!reading.problems.empty()) return std::unexpected(std::move(reading.problems));
  return std::move(reading.table);
}

std::expected<OverrideTable, std::vector<OverrideTableProblem>> load_override_table(const std::filesystem::path& path) {
  OverrideTableReading reading = read_override_table_file(path);
  if (!reading.problems.empty()) return std::unexpected(std::move(reading.problems));
  return std::move(reading.table);
}

// Dereferences without checking: this fixed header parses with no problems, giving three columns,
// one line, no entries and LF endings.
OverrideTable OverrideTable::empty() { return std::move(*parse("did,category,note\n")); }

bool OverrideTable::has_note() const { return std::ranges::find(columns_, OverrideColumn::Note) != columns_.end(); }

const CategoryOverride* OverrideTable::find(std::uint32_t did) const {
  // Binary search on the sorted identifiers; returns nullptr when the did is absent.
  const auto it = std::ranges::lower_bound(index_, did, {}, &std::pair<std::uint32_t, std::size_t>::first);
  return it != index_.end() && it->first == did ? &entries_[it->second] : nullptr;
}

std::string OverrideTable::format_record(const CategoryOverride& entry) const {
  std::vector<std::string> fields;
  for (OverrideColumn column : columns_) {
    switch (column) {
      // The did is always written as 0x followed by eight upper-case hex digits, e.g. 0x1A gives
      // "0x0000001A".
      case OverrideColumn::Did: fields.push_back(fmt::format("0x{:08X}", entry.did)); break;
      case OverrideColumn::Category: fields.push_back(quoted_if_needed(entry.category)); break;
      case OverrideColumn::Note: fields.push_back(quoted_if_needed(entry.note)); break;
    }
  }
  return fmt::format("{}{}", fmt::join(fields, ","), line_ending());
}

std::string OverrideTable::text() const {
  std::string text;
  // The lines carry their own endings, and the first one also carries any byte order mark.
  for (const OverrideTableLine& line : lines_) text += line.text + line.ending;
  return text;
}

}  // namespace tarnvale
