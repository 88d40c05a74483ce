/*
 * Renders an archive's directory either as an aligned text table or as JSON Lines, each followed
 * by totals per top byte. Both renderers find the archive kind once, then walk the entries in
 * order and name each row's kind from it. The summary comes from top_byte_totals and grand_total.
 * top_byte_totals depends on the entries arriving in identifier order, so that every identifier
 * sharing a top byte sits next to the others. The text form also measures the largest size and the
 * grand totals first, so it can size its columns.
 */
#include "archive/archive_listing.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "tarnvale/workbench/output/hex_id.hpp"
#include "tarnvale/workbench/output/json.hpp"
#include "tarnvale/workbench/archive/record_kind.hpp"

namespace tarnvale::workbench {

namespace {

// Two uppercase hex digits, so top byte 5 prints as "0x05". The text and JSON totals both use it,
// so they spell top bytes alike.
std::string hex_top_byte(std::uint8_t top) { return fmt::format("0x{:02X}", top); }

// The number of decimal digits n prints with, e.g. 3 for 512; used to widen a column to its
// largest value.
std::size_t digits(std::uint64_t n) { return fmt::formatted_size("{}", n); }

// Sums every group into 64-bit counters; an empty list of totals gives zero entries and zero
// bytes.
TopByteTotal grand_total(const std::vector<TopByteTotal>& totals) {
  TopByteTotal all;
  for (const TopByteTotal& t : totals) {
    all.entries += t.entries;
    all.bytes += t.bytes;
  }
  return all;
}

// A compact object ended by a newline, one per line as JSON Lines expects.
std::string json_line(const Json& object) { return object.dump() + '\n'; }

}  // namespace

// Groups by the identifier's high 8 bits and starts a new total whenever the top byte differs from
// the previous one. This gives a single total per top byte only because identifier order keeps
// equal top bytes adjacent. E.g. ids 0x05000001, 0x05000002, 0x06000001 give {0x05, 2 entries}
// then {0x06, 1 entry}.
std::vector<TopByteTotal> top_byte_totals(const DirectoryIndex& entries) {
  std::vector<TopByteTotal> totals;
  for (const DatFileEntry& entry : entries) {
    const auto top = static_cast<std::uint8_t>(entry.id >> 24);
    if (totals.empty() || totals.back().top_byte != top) totals.push_back({top, 0, 0});
    totals.back().entries += 1;
    totals.back().bytes += entry.size;
  }
  return totals;
}

std::string listing_text(const DirectoryIndex& entries) {
  const ArchiveKind archive = archive_kind(entries);
  std::uint32_t largest = 0;
  for (const DatFileEntry& entry : entries) largest = std::max(largest, entry.size);
  // At least 4 wide so the "size" header fits; a largest size of 123456 makes the column 6 wide.
  // An empty directory keeps 4.
  const std::size_t size_width = std::max<std::size_t>(4, digits(largest));

  // The header's size column is right-aligned to the same width as each row's, so headers and
  // values line up.
  std::string text = fmt::format("{:<10}  {:>{}}  {:<10}  {:<10}  {}\n", "id", "size", size_width, "compressed",
                                 "offset", "kind");
  auto out = std::back_inserter(text);
  for (const DatFileEntry& entry : entries) {
    // An empty kind means the kind is unknown and prints as "-".
    const std::string_view kind = record_kind(archive, entry.id);
    fmt::format_to(out, "0x{:08X}  {:>{}}  {:<10}  0x{:08X}  {}\n", entry.id, entry.size, size_width,
                   entry.compressed() ? "yes" : "no", entry.offset, kind.empty() ? "-" : kind);
  }

  const std::vector<TopByteTotal> totals = top_byte_totals(entries);
  const TopByteTotal all = grand_total(totals);
  // The minimum widths are the lengths of the headers "entries" (7) and "bytes" (5); larger totals
  // widen both the header and the rows.
  const std::size_t entries_width = std::max<std::size_t>(7, digits(all.entries));
  const std::size_t bytes_width = std::max<std::size_t>(5, digits(all.bytes));
  fmt::format_to(out, "\n{:<8}  {:>{}}  {:>{}}\n", "top byte", "entries", entries_width, "bytes", bytes_width);
  for (const TopByteTotal& t : totals) {
    fmt::format_to(out, "{:<8}  {:>{}}  {:>{}}\n", hex_top_byte(t.top_byte), t.entries, entries_width, t.bytes,
                   bytes_width);
  }
  fmt::format_to(out, "{:<8}  {:>{}}  {:>{}}\n", "all", all.entries, entries_width, all.bytes, bytes_width);
  return text;
}

std::string listing_jsonl(const DirectoryIndex& entries) {
  const ArchiveKind archive = archive_kind(entries);
  std::string text;
  for (const DatFileEntry& entry : entries) {
    const std::string_view kind = record_kind(archive, entry.id);
    Json o = Json::object();
    o["id"] = hex_id(entry.id);
    o["size"] = entry.size;
    o["compressed"] = entry.compressed();
    o["offset"] = hex_id(entry.offset);
    // An unknown kind becomes JSON null rather than an empty string.
    o["kind"] = kind.empty() ? Json(nullptr) : Json(std::string(kind));
    text += json_line(o);
  }
  const std::vector<TopByteTotal> totals = top_byte_totals(entries);
  // The top byte is passed as a string so the last object can carry "all" in the same field.
  auto total_object = [](std::string top_byte, const TopByteTotal& t) {
    Json o = Json::object();
    o["top_byte"] = std::move(top_byte);
    o["entries"] = t.entries;
    o["bytes"] = t.bytes;
    return o;
  };
  for (const TopByteTotal& t : totals) text += json_line(total_object(hex_top_byte(t.top_byte), t));
  text += json_line(total_object("all", grand_total(totals)));
  return text;
}

}  // namespace tarnvale::workbench
