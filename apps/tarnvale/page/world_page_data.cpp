#include "page/world_page_data.hpp"

#include <iterator>
#include <map>

#include <fmt/format.h>

#include "tarnvale/workbench/output/hex_id.hpp"
#include "world/viridis.hpp"
#include "world/world_map.hpp"

namespace tarnvale::workbench {

namespace {

std::string css_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return fmt::format("\"#{:02x}{:02x}{:02x}\"", r, g, b); }

std::string colour_map() {
  std::string text = "[";
  for (const Rgb8& c : kViridis) fmt::format_to(std::back_inserter(text), "{}{}", text.size() > 1 ? "," : "", css_colour(c[0], c[1], c[2]));
  return text + "]";
}

// Runs of consecutive landblock numbers: a world is mostly whole columns.
std::string held_runs(std::span<const std::uint16_t> held) {
  std::string text = "[";
  for (std::size_t i = 0; i < held.size();) {
    std::size_t last = i;
    while (last + 1 < held.size() && held[last + 1] == held[last] + 1) ++last;
    fmt::format_to(std::back_inserter(text), "{}[{},{}]", i == 0 ? "" : ",", held[i], held[last]);
    i = last + 1;
  }
  return text + "]";
}

}  // namespace

std::string world_page_script(std::span<const std::uint16_t> held, std::span<const LandblockUses> landblocks) {
  std::string totals = "[";
  std::map<std::uint32_t, std::string> by_surface;
  for (const LandblockUses& landblock : landblocks) {
    std::uint64_t total = 0;
    for (const auto& [surface, refs] : landblock.refs) {
      total += refs;
      std::string& pairs = by_surface[surface];
      fmt::format_to(std::back_inserter(pairs), "{}{},{}", pairs.empty() ? "" : ",", landblock.landblock, refs);
    }
    if (total > 0) fmt::format_to(std::back_inserter(totals), "{}{},{}", totals.size() > 1 ? "," : "", landblock.landblock, total);
  }
  totals += "]";

  // JSON.parse of a string literal: browsers read a large JSON text about
  // twice as fast as the same object written as script. Every character
  // is a digit, a letter of an identifier or colour, or punctuation other
  // than a quote or backslash, so the text needs no escaping.
  std::string text = fmt::format(
      "// The world's use of the surveyed surfaces, for the contact sheet's maps (tarnvale survey --cell-dat).\n"
      "globalThis.tarnvaleWorld = JSON.parse('{{\"colours\":{},\"empty\":{},\"held\":{},\"totals\":{},\"surfaces\":{{",
      colour_map(), css_colour(kEmptyLandblockColour[0], kEmptyLandblockColour[1], kEmptyLandblockColour[2]),
      held_runs(held), totals);
  bool first = true;
  for (const auto& [surface, pairs] : by_surface) {
    fmt::format_to(std::back_inserter(text), "{}\"{}\":[{}]", first ? "" : ",", hex_id(surface), pairs);
    first = false;
  }
  text += "}}');\n";
  return text;
}

}  // namespace tarnvale::workbench
