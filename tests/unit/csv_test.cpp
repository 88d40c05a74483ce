/*
 * Checks which fields csv_line quotes and that testing::read_csv turns each written line back into
 * the same fields.
 */
#include <gtest/gtest.h>

#include "tarnvale/workbench/output/csv.hpp"
#include "csv_reader.hpp"

namespace tarnvale::workbench {
namespace {

TEST(CsvLine, QuotesOnlyFieldsThatNeedIt) {
  struct Case {
    std::vector<std::string> fields;
    std::string line;
  };
  // Quoting is triggered by a comma, a quote, a newline or a carriage return, and inner quotes are
  // doubled. Non-ASCII text alone, like the em dash, stays bare.
  const std::vector<Case> cases = {
      {{"a", "b"}, "a,b\n"},
      {{"", "", ""}, ",,\n"},
      {{"x,y"}, "\"x,y\"\n"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\"\n"},
      {{"two\nlines", "cr\r"}, "\"two\nlines\",\"cr\r\"\n"},
      {{"sat ∈ [0.20,0.30]"}, "\"sat ∈ [0.20,0.30]\"\n"},
      {{"(none — heuristic)"}, "(none — heuristic)\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csv_line(c.fields), c.line);
    // A reader of the format gets the fields back unchanged.
    EXPECT_EQ(testing::read_csv(c.line), std::vector<std::vector<std::string>>{c.fields});
  }
}

}  // namespace
}  // namespace tarnvale::workbench
