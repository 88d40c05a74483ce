#include "page/contact_sheet.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "page/contact_sheet_page.hpp"
#include "page/look_alikes.hpp"
#include "page/page_changes.hpp"
#include "tarnvale/workbench/output/hex_id.hpp"
#include "tarnvale/workbench/output/json.hpp"
#include "tarnvale/workbench/survey/survey_table.hpp"
#include "tarnvale/workbench/survey/thumbnail.hpp"

namespace tarnvale::workbench {

namespace {

// The categories the heuristic gives, in the order the summary and the
// page's keys (1 to 9, then 0) use.
constexpr std::array kHeuristicCategories = {
    SurfaceCategory::Stone, SurfaceCategory::Wood,  SurfaceCategory::Metal, SurfaceCategory::Sand,
    SurfaceCategory::Lava,  SurfaceCategory::Water, SurfaceCategory::Foliage, SurfaceCategory::Dirt,
    SurfaceCategory::Snow,  SurfaceCategory::Generic,
};

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// JSON inside a <script> element: a "<" could close the element or open a
// comment, so it is written as its escape (it only occurs inside strings).
std::string script_safe(std::string json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<') out += "\\u003c";
    else out += c;
  }
  return out;
}

// Invalid UTF-8 (an error text naming a path, say) becomes U+FFFD rather
// than an exception.
std::string dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// FNV-1a: a stable fingerprint of the survey's data, the key of its edits.
std::string fingerprint(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3;
  return fmt::format("{:016x}", hash);
}

// Fills {{name}} markers of the page's template in one pass, so that
// nothing inserted is read as a marker again.
std::string fill_template(std::string_view page, const std::map<std::string_view, std::string>& values) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = page.find("{{", at);
    const std::size_t close = open == std::string_view::npos ? open : page.find("}}", open);
    if (close == std::string_view::npos) break;
    const auto value = values.find(page.substr(open + 2, close - open - 2));
    if (value == values.end()) {
      out += page.substr(at, open + 2 - at);
      at = open + 2;
      continue;
    }
    out += page.substr(at, open - at);
    out += value->second;
    at = close + 2;
  }
  out += page.substr(at);
  return out;
}

// Where a card stands in its section: suggestions first, then the most used,
// then by identifier. The surfaces of a group (identical pictures) stand
// together, in the place of the group (a suggestion in any member, the
// members' uses summed, its lowest identifier), and by the same rule among
// themselves.
struct CardPlace {
  bool suggested = false;
  std::uint64_t refs = 0;
  std::uint32_t group = 0;
};

std::uint32_t group_of(const SurveyRow& row) { return row.likeness ? row.likeness->group : row.did; }

std::map<std::uint32_t, CardPlace> group_places(std::span<const SurveyRow> rows) {
  std::map<std::uint32_t, CardPlace> places;
  for (const SurveyRow& row : rows) {
    CardPlace& place = places[group_of(row)];
    place.group = group_of(row);
    place.suggested = place.suggested || (row.facts && row.facts->assessment.suggestion.category);
    place.refs += row.use ? row.use->refs : 0;
  }
  return places;
}

bool comes_before(const CardPlace& a, const CardPlace& b) {
  if (a.suggested != b.suggested) return a.suggested;
  if (a.refs != b.refs) return a.refs > b.refs;
  return a.group < b.group;
}

CardPlace own_place(const SurveyRow& row) {
  return {.suggested = row.facts && row.facts->assessment.suggestion.category,
          .refs = row.use ? row.use->refs : 0,
          .group = row.did};
}

Json card_json(const SurveyRow& row) {
  Json json = {{"did", hex_id(row.did)}};
  if (row.override_category) json["override"] = *row.override_category;
  if (row.facts) {
    const SurfaceFacts& f = *row.facts;
    json["category"] = category_name(f.assessment.category);
    if (const auto named = f.assessment.suggestion.category) {
      json["suggested"] = category_name(*named);
      json["suggestion"] = f.assessment.suggestion.text;
    }
    json["format"] = f.format ? to_string(*f.format) : "solid";
    json["width"] = f.width;
    json["height"] = f.height;
    if (f.has_image()) json["thumb"] = true;
    json["stats"] = statistics(f.assessment.stats);
  } else {
    json["error"] = row.error;
  }
  if (row.use) {
    json["refs"] = row.use->refs;
    json["landblocks"] = row.use->landblocks;
  }
  if (row.model) {
    json["model"] = row.model->category;
    json["model_confidence"] = row.model->confidence;
  }
  // A surface with no twin has no group on the page; its look-alikes come
  // in look-alikes.js.
  if (row.likeness && row.likeness->group_size > 1) {
    json["group"] = hex_id(row.likeness->group);
    json["group_size"] = row.likeness->group_size;
  }
  return json;
}

// Sections by final category: the heuristic's ten in their order, then the
// table's other classes by name, then the failed surfaces no override names.
// With a baseline, the surfaces an update made new or changed come first, in
// a section of their own.
Json sections_json(std::span<const SurveyRow> rows) {
  std::map<std::string, std::vector<const SurveyRow*>> by_final;
  std::vector<const SurveyRow*> changed;
  for (const SurveyRow& row : rows) {
    if (changed_since_baseline(row)) changed.push_back(&row);
    else by_final[final_category(row)].push_back(&row);
  }
  const std::map<std::uint32_t, CardPlace> places = group_places(rows);
  const auto card_order = [&places](const SurveyRow* a, const SurveyRow* b) {
    const CardPlace& pa = places.at(group_of(*a));
    const CardPlace& pb = places.at(group_of(*b));
    if (pa.group != pb.group) return comes_before(pa, pb);
    return comes_before(own_place(*a), own_place(*b));
  };
  std::vector<std::string> order;
  for (SurfaceCategory category : kHeuristicCategories) order.emplace_back(category_name(category));
  for (const auto& [name, cards] : by_final) {
    if (!name.empty() && std::ranges::find(order, name) == order.end()) order.push_back(name);
  }
  order.emplace_back();  // the failed surfaces
  Json sections = Json::array();
  if (!changed.empty()) {
    std::ranges::sort(changed, card_order);
    Json cards = Json::array();
    for (const SurveyRow* row : changed) cards.push_back(card_json(*row));
    sections.push_back({{"name", kChangedSection}, {"failed", false}, {"changed", true}, {"cards", std::move(cards)}});
  }
  for (const std::string& name : order) {
    auto found = by_final.find(name);
    if (found == by_final.end()) continue;
    std::ranges::sort(found->second, card_order);
    Json cards = Json::array();
    for (const SurveyRow* row : found->second) cards.push_back(card_json(*row));
    sections.push_back({{"name", name.empty() ? "Failed" : name}, {"failed", name.empty()}, {"cards", std::move(cards)}});
  }
  return sections;
}

// The table as the page rebuilds it: its column order, its line ending and
// every line with its own, the overrides with their fields. Without a given
// table, a new one: the header did,category,note.
Json table_json(const GivenTable* given) {
  const OverrideTable empty = OverrideTable::empty();
  const OverrideTable& table = given ? given->table : empty;
  Json columns = Json::array();
  for (OverrideColumn column : table.columns()) columns.push_back(column_name(column));
  Json lines = Json::array();
  for (const OverrideTableLine& line : table.lines()) {
    Json json = {{"text", line.text}, {"ending", line.ending}};
    if (line.entry) {
      const CategoryOverride& entry = table.entries()[*line.entry];
      json["did"] = hex_id(entry.did);
      json["category"] = entry.category;
      json["note"] = entry.note;
    }
    lines.push_back(std::move(json));
  }
  return {{"name", given ? given->file_name : "overrides.csv"},
          {"given", given != nullptr},
          {"columns", std::move(columns)},
          {"ending", table.line_ending()},
          {"lines", std::move(lines)}};
}

}  // namespace

ContactSheet contact_sheet(std::span<const SurveyRow> rows, const std::string& archive_name, const GivenTable* given,
                           const PageBaseline* baseline) {
  Json categories = Json::array();
  for (SurfaceCategory category : kHeuristicCategories) categories.push_back(category_name(category));
  // Every name the library prints, for the letter-case check of a typed name.
  Json names = Json::array();
  for (int c = 0; c <= static_cast<int>(SurfaceCategory::Generic); ++c) {
    names.push_back(category_name(static_cast<SurfaceCategory>(c)));
  }
  // The page learns as the library does, with its constants, so that both
  // give the same suggestions.
  Json data = {{"archive", archive_name},
               {"thumbs", kThumbnailDirectory},
               {"categories", std::move(categories)},
               {"names", std::move(names)},
               {"statistics", statistic_columns()},
               {"table", table_json(given)},
               {"learning", {{"distance_scale", kLearnedDistanceScale},
                             {"prior", kLearnedPrior},
                             {"minimum_confidence", kLearnedMinimumConfidence},
                             {"table_confidence", kLearnedTableConfidence},
                             {"model_weight", kLearnedModelWeight},
                             {"calibration_strength", kCalibrationStrength}}},
               {"sections", sections_json(rows)}};
  if (baseline) data["baseline"] = page_baseline_json(rows, *baseline);
  Json look_alikes = look_alikes_json(rows);
  const std::string key = fingerprint(dump(data) + dump(look_alikes));
  data["key"] = key;
  look_alikes["key"] = key;
  return {.page = fill_template(kContactSheetTemplate, {{"title", fmt::format("Surfaces of {}", escape_html(archive_name))},
                                                        {"style", std::string(kContactSheetStyle)},
                                                        {"data", script_safe(dump(data))},
                                                        {"script", std::string(kContactSheetScript)}}),
          .look_alikes = look_alikes_script(look_alikes)};
}

}  // namespace tarnvale::workbench
