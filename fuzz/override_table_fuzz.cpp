// Reads the input as an override table, which people write by hand: never
// fails other than with problems in line order, always gives back the text
// it read line by line, and writes records that read back as the same
// overrides.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "tarnvale/dat/override_table.hpp"

namespace {

// The table's overrides written anew under a header of its columns.
std::string rewritten(const tarnvale::OverrideTable& table) {
  std::string text;
  for (auto column : table.columns()) text += std::string(text.empty() ? "" : ",") + std::string(tarnvale::column_name(column));
  text += table.line_ending();
  for (const auto& entry : table.entries()) text += table.format_record(entry);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tarnvale::OverrideTableReading reading = tarnvale::read_override_table(text);

  const std::size_t physical_lines = static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1;
  if (!std::ranges::is_sorted(reading.problems, {}, &tarnvale::OverrideTableProblem::line)) __builtin_trap();
  for (const auto& problem : reading.problems) {
    if (problem.line < 1 || problem.line > physical_lines || problem.message.empty()) __builtin_trap();
  }
  if (reading.table.text() != text && text != "\xEF\xBB\xBF") __builtin_trap();
  if (tarnvale::OverrideTable::parse(text).has_value() != reading.problems.empty()) __builtin_trap();
  if (!reading.problems.empty()) return 0;

  const auto again = tarnvale::OverrideTable::parse(rewritten(reading.table));
  if (!again || again->entries().size() != reading.table.entries().size()) __builtin_trap();
  for (std::size_t i = 0; i < again->entries().size(); ++i) {
    const auto& a = again->entries()[i];
    const auto& b = reading.table.entries()[i];
    if (a.did != b.did || a.category != b.category || a.note != b.note) __builtin_trap();
    if (reading.table.find(b.did) != &b) __builtin_trap();
  }
  return 0;
}
