/*
 * Tests the override table, a CSV of did, category and an optional note. OverrideTable::parse
 * turns it into entries tagged with the line each one starts on, and keeps every line, so text()
 * gives back the input byte for byte. Tables that fail to parse yield a list of (line, message)
 * problems, in order. Beyond parsing, the tests cover read_override_table, which keeps the good
 * records alongside the problems; find, which looks up an entry by did; format_record, which
 * writes an entry in a header's column order and line ending; and load_override_table, which adds
 * file errors. entries_of and problems_of flatten the results into plain values so that whole
 * lists can be compared.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tarnvale/dat/override_table.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

// A comparable copy of a CategoryOverride's fields. line is the 1-based physical line on which the
// record starts.
struct Entry {
  std::uint32_t did;
  std::string category;
  std::string note;
  std::size_t line;
  bool operator==(const Entry&) const = default;
};

// Copies every entry in table order, so the expected lists also check that order.
std::vector<Entry> entries_of(const OverrideTable& table) {
  std::vector<Entry> entries;
  for (const CategoryOverride& e : table.entries()) entries.push_back({e.did, e.category, e.note, e.line});
  return entries;
}

using Problems = std::vector<std::pair<std::size_t, std::string>>;

// Keeps only each problem's line and message, so expected problems can be written as plain pairs.
Problems problems_of(const std::vector<OverrideTableProblem>& problems) {
  Problems list;
  for (const auto& p : problems) list.emplace_back(p.line, p.message);
  return list;
}

TEST(OverrideTable, ReadsEveryFormOfAWellMadeTable) {
  struct Case {
    std::string name, text;
    std::vector<OverrideColumn> columns;
    std::vector<Entry> entries;
  };
  using enum OverrideColumn;
  const std::vector<Case> cases = {
      {"plain", "did,category,note\n0x08000001,Stone,grey cliff\n", {Did, Category, Note},
       {{0x08000001, "Stone", "grey cliff", 2}}},
      {"no note column", "did,category\n0x08000002,Cloth\n", {Did, Category}, {{0x08000002, "Cloth", "", 2}}},
      {"columns in another order", "note,category,did\nbanner,Cloth,0x08000003\n", {Note, Category, Did},
       {{0x08000003, "Cloth", "banner", 2}}},
      {"quoted header", "\"did\",\"category\"\n8000004,Dirt\n", {Did, Category}, {{0x08000004, "Dirt", "", 2}}},
      {"comments and blank lines anywhere", "# overrides\n\n  \t\ndid,category\n# reviewed\n0x08000005,Snow\n\n",
       {Did, Category}, {{0x08000005, "Snow", "", 6}}},
      {"CR LF endings", "did,category,note\r\n0x08000006,Wood,old\r\n", {Did, Category, Note},
       {{0x08000006, "Wood", "old", 2}}},
      {"no final line ending", "did,category\n0x08000007,Sand", {Did, Category}, {{0x08000007, "Sand", "", 2}}},
      {"byte order mark", "\xEF\xBB\xBF" "did,category\n0x08000008,Lava\n", {Did, Category},
       {{0x08000008, "Lava", "", 2}}},
      {"identifiers as --did takes them", "did,category\n12a,Stone\n0X12b,Stone\n+1f,Stone\n0x0x8,Stone\n",
       {Did, Category},
       {{0x12A, "Stone", "", 2}, {0x12B, "Stone", "", 3}, {0x1F, "Stone", "", 4}, {0x8, "Stone", "", 5}}},
      {"quoted note with comma, quote and line breaks",
       "did,category,note\n0x08000009,Metal,\"rusty, \"\"old\"\"\nrail\r\nend\"\n0x0800000A,Tile,\n",
       {Did, Category, Note},
       {{0x08000009, "Metal", "rusty, \"old\"\nrail\r\nend", 2}, {0x0800000A, "Tile", "", 5}}},
      {"a comment sign inside a quoted note is no comment", "did,category,note\n0x0800000B,Water,\"a\n# b\"\n",
       {Did, Category, Note}, {{0x0800000B, "Water", "a\n# b", 2}}},
      {"the renderer's own classes", "did,category\n1,Glass\n2,Glass-2 pane_x\n3,Brick\n4,Generic\n",
       {Did, Category},
       {{1, "Glass", "", 2}, {2, "Glass-2 pane_x", "", 3}, {3, "Brick", "", 4}, {4, "Generic", "", 5}}},
      {"a category of 64 characters", "did,category\n1," + std::string(64, 'x') + "\n", {Did, Category},
       {{1, std::string(64, 'x'), "", 2}}},
      {"notes in UTF-8", "did,category,note\n1,Stone,\"sat ∈ [0.20,0.30] — ok\"\n", {Did, Category, Note},
       {{1, "Stone", "sat ∈ [0.20,0.30] — ok", 2}}},
  };
  // The message streamed into ASSERT_TRUE is evaluated only when the assertion fails, so
  // table.error() is reached only when parse failed. A failure stops the test at that case.
  for (const Case& c : cases) {
    const auto table = OverrideTable::parse(c.text);
    ASSERT_TRUE(table) << c.name << ": " << table.error().front().message;
    EXPECT_EQ(table->columns(), c.columns) << c.name;
    EXPECT_EQ(entries_of(*table), c.entries) << c.name;
    // Written back line by line, the table is the text it was read from.
    EXPECT_EQ(table->text(), c.text) << c.name;
  }
}

TEST(OverrideTable, NamesEveryProblemWithItsLine) {
  struct Case {
    std::string name, text;
    Problems problems;
  };
  // Appended to each missing-column message; no_header stands alone when no line could be the
  // header.
  const std::string header_help = "; the first line that is neither blank nor a comment names the columns, such as "
                                  "did,category,note";
  const std::string no_header = "the table has no header: its first line that is neither blank nor a comment must "
                                "name the columns, such as did,category,note";
  // These categories border the good ones in the first test: 64 characters pass there and 65 fail
  // here, and a trailing or leading blank fails while an inner blank passes.
  const std::vector<Case> cases = {
      {"empty file", "", {{1, no_header}}},
      {"comments only", "# a\n\n", {{3, no_header}}},
      {"unknown column", "did,category,notes\n1,Stone,x\n",
       {{1, "unknown column \"notes\"; the columns are did, category and note"}}},
      {"column named twice", "did,category,did\n", {{1, "the column \"did\" is named twice"}}},
      {"no did column", "# x\ncategory,note\n", {{2, "the header names no \"did\" column" + header_help}}},
      {"no category column, header forgotten", "0x08000001,Stone\n",
       {{1, "unknown column \"0x08000001\"; the columns are did, category and note"},
        {1, "unknown column \"Stone\"; the columns are did, category and note"},
        {1, "the header names no \"did\" column" + header_help},
        {1, "the header names no \"category\" column" + header_help}}},
      {"fields missing and extra", "did,category,note\n1,Stone\n2,Stone,a,b\n",
       {{2, "the line has 2 fields where the header has 3 (did,category,note)"},
        {3, "the line has 4 fields where the header has 3 (did,category,note)"}}},
      {"identifiers that do not read", "did,category\nxyz,Stone\n,Stone\n123456789,Stone\n 1,Stone\n",
       {{2, "the did \"xyz\" is not a hexadecimal identifier: invalid digit found in string"},
        {3, "the did \"\" is not a hexadecimal identifier: cannot parse integer from empty string"},
        {4, "the did \"123456789\" is not a hexadecimal identifier: number too large to fit in target type"},
        {5, "the did \" 1\" is not a hexadecimal identifier: invalid digit found in string"}}},
      {"the same identifier twice, in any spelling", "did,category\n0x08000001,Stone\n# x\n8000001,Dirt\n0X08000001,Wood\n",
       {{4, "0x08000001 is overridden twice: on line 2 and on this line"},
        {5, "0x08000001 is overridden twice: on line 2 and on this line"}}},
      {"categories that break the rules",
       "did,category\n1,\n2,1st\n3, Stone\n4,Stone!\n5,Stein\xC3\xA9\n6," + std::string(65, 'x') + "\n7,Stone \n",
       {{2, "the category is empty"},
        {3, "the category \"1st\" does not start with a letter"},
        {4, "the category \" Stone\" does not start with a letter"},
        {5, "the category \"Stone!\" holds '!'; a category holds only letters, digits, blanks, '-' and '_'"},
        {6, "the category \"Stein\xC3\xA9\" holds another character; a category holds only letters, digits, blanks, "
            "'-' and '_'"},
        {7, "the category is 65 characters long; at most 64 are allowed"},
        {8, "the category \"Stone \" ends with a blank"}}},
      {"printed names in other letter case", "did,category\n1,stone\n2,CLOTH\n3,tile\n4,generic\n",
       {{2, "the category \"stone\" is spelled \"Stone\""},
        {3, "the category \"CLOTH\" is spelled \"Cloth\""},
        {4, "the category \"tile\" is spelled \"Tile\""},
        {5, "the category \"generic\" is spelled \"Generic\""}}},
      {"quoting broken", "did,category,note\n1,Stone,\"a\"b\n2,Stone,5\" wide\n3,Stone,x\ry\n4,Stone,\"open\n5,Stone,\n",
       {{2, "text follows the closing quote of a quoted field"},
        {3, "a quote inside a field that does not start with one"},
        {4, "a carriage return outside quotes that does not end the line"},
        {5, "a quoted field is not closed before the end of the file"}}},
      {"not UTF-8", "did,category,note\n1,Stone,caf\xE9\n2,Stone,\xED\xA0\x80\n",
       {{2, "the line is not valid UTF-8"}, {3, "the line is not valid UTF-8"}}},
      {"several problems on one line, after a multi-line note", "did,category,note\n1,Stone,\"a\nb\"\nq,wood,\n",
       {{4, "the did \"q\" is not a hexadecimal identifier: invalid digit found in string"},
        {4, "the category \"wood\" is spelled \"Wood\""}}},
  };
  // Each case must fail as a whole. Problems are compared as an ordered list, so both their order
  // and their count matter.
  for (const Case& c : cases) {
    const auto table = OverrideTable::parse(c.text);
    ASSERT_FALSE(table) << c.name;
    EXPECT_EQ(problems_of(table.error()), c.problems) << c.name;
  }
}

TEST(OverrideTable, AReadingKeepsTheLinesThatReadAndEveryLine) {
  // A checker reports every problem and still checks the good lines.
  const std::string text = "did,category\n1,Stone\n1,Wood\n2,stone\n3,Glass\n";
  const OverrideTableReading reading = read_override_table(text);
  EXPECT_EQ(reading.problems.size(), 2u);
  EXPECT_EQ(entries_of(reading.table), (std::vector<Entry>{{1, "Stone", "", 2}, {3, "Glass", "", 5}}));
  EXPECT_EQ(reading.table.text(), text);
  ASSERT_EQ(reading.table.lines().size(), 5u);
  EXPECT_EQ(reading.table.lines()[4].entry, std::optional<std::size_t>(1));
  EXPECT_EQ(reading.table.lines()[3].entry, std::nullopt);
}

// The records are out of did order, and find still locates each one. Dids below, between and above
// them (0x0, 0x15, 0x40) return nullptr.
TEST(OverrideTable, FindsAnOverrideByIdentifier) {
  const auto table = OverrideTable::parse("did,category\n0x30,Wood\n0x10,Stone\n0x20,Glass\n");
  ASSERT_TRUE(table);
  for (std::uint32_t did : {0x10u, 0x20u, 0x30u}) {
    ASSERT_NE(table->find(did), nullptr) << did;
    EXPECT_EQ(table->find(did)->did, did);
  }
  EXPECT_EQ(table->find(0x20)->category, "Glass");
  for (std::uint32_t did : {0x0u, 0x15u, 0x40u}) EXPECT_EQ(table->find(did), nullptr) << did;
}

// Records follow the header's column order and line ending, with CR LF in the third case. Dids are
// written as 0x plus eight zero-padded hex digits. The note is dropped when there is no note
// column. In these cases it is quoted, with its quotes doubled, when it holds a comma, a quote or
// a line break, or begins with '#'. An empty note leaves an empty field. The entry's line, 0 here,
// is not written.
TEST(OverrideTable, FormatsRecordsThatReadBackInTheTablesOwnForm) {
  struct Case {
    std::string header;
    CategoryOverride entry;
    std::string record;
  };
  const std::vector<Case> cases = {
      {"did,category,note\n", {0x8000123, "Stone", "grey", 0}, "0x08000123,Stone,grey\n"},
      {"did,category\n", {0x8000123, "Stone", "dropped: no note column", 0}, "0x08000123,Stone\n"},
      {"note,did,category\r\n", {0x1, "Glass", "a, \"b\"\nc", 0}, "\"a, \"\"b\"\"\nc\",0x00000001,Glass\r\n"},
      {"note,did,category\n", {0x1, "Glass", "#1 pick", 0}, "\"#1 pick\",0x00000001,Glass\n"},
      {"note,category,did\n", {0x1, "Glass", "", 0}, ",Glass,0x00000001\n"},
      {"did,category,note\n", {0x8000002, "Stone", "Stone (gray-zone: sat ∈ [0.20,0.30], close to Stone-rough's 0.25 cap)", 0},
       "0x08000002,Stone,\"Stone (gray-zone: sat ∈ [0.20,0.30], close to Stone-rough's 0.25 cap)\"\n"},
  };
  // Round trip: parsing the header plus the record must give back the did, the category and, when
  // the header has a note column, the note.
  for (const Case& c : cases) {
    const auto table = OverrideTable::parse(c.header);
    ASSERT_TRUE(table) << c.header;
    const std::string record = table->format_record(c.entry);
    EXPECT_EQ(record, c.record) << c.header;
    const auto back = OverrideTable::parse(c.header + record);
    ASSERT_TRUE(back) << record << back.error().front().message;
    ASSERT_EQ(back->entries().size(), 1u);
    EXPECT_EQ(back->entries()[0].did, c.entry.did);
    EXPECT_EQ(back->entries()[0].category, c.entry.category);
    EXPECT_EQ(back->entries()[0].note, table->has_note() ? c.entry.note : "");
  }
}

// empty() has no entries but carries all three columns and LF endings, so records formatted
// against it keep their note.
TEST(OverrideTable, TheEmptyTableHasTheFullHeader) {
  const OverrideTable table = OverrideTable::empty();
  EXPECT_EQ(table.text(), "did,category,note\n");
  EXPECT_TRUE(table.has_note());
  EXPECT_TRUE(table.entries().empty());
  EXPECT_EQ(table.line_ending(), "\n");
}

// Each std::ofstream is a temporary, so the file is closed and complete by the end of its
// statement, before the load. Parse problems keep their line numbers.
TEST(OverrideTable, LoadsAFileAndNamesWhyAFileCannotBeRead) {
  testing::TempDir dir;
  std::ofstream(dir / "table.csv") << "did,category\n0x08000001,Stone\n";
  const auto table = load_override_table(dir / "table.csv");
  ASSERT_TRUE(table);
  EXPECT_EQ(entries_of(*table), (std::vector<Entry>{{0x08000001, "Stone", "", 2}}));

  std::ofstream(dir / "bad.csv") << "did,category\n0x08000001,stone\n";
  const auto bad = load_override_table(dir / "bad.csv");
  ASSERT_FALSE(bad);
  EXPECT_EQ(problems_of(bad.error()), (Problems{{2, "the category \"stone\" is spelled \"Stone\""}}));

  for (const auto& [path, message] : std::vector<std::pair<std::filesystem::path, std::string>>{
           {dir / "missing.csv", "cannot open the table: No such file or directory"},
           {dir.path(), "cannot read the table: Is a directory"}}) {
    const auto failed = load_override_table(path);
    ASSERT_FALSE(failed) << path;
    EXPECT_EQ(problems_of(failed.error()), (Problems{{0, message}})) << path;
  }
}

}  // namespace
}  // namespace tarnvale
