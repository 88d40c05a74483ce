/*
 * Turns survey rows into CSV text and JSON lines that share one column order. survey_columns fixes
 * the header, adding the use, likeness, change and override groups only when SurveyColumns asks
 * for them. csv_cells must push its cells in that same order so each cell sits under its header.
 * json_object takes its fact and statistic keys from the same column names and writes null where
 * CSV writes an empty cell. A row that failed to decode keeps its identifier and error, with empty
 * or null facts.
 */
#include "tarnvale/workbench/survey/survey_table.hpp"

#include <fmt/format.h>

#include "tarnvale/workbench/output/csv.hpp"
#include "tarnvale/workbench/output/hex_id.hpp"

namespace tarnvale::workbench {

namespace {

// The text cells of a decoded row that CSV and JSON share.
struct Texts {
  // An absent suggested category, format or texture is an empty string here, which JSON turns into
  // null.
  std::string category, suggested, suggestion, format, texture, surface_type;
};

// surface_type is written as prefixed hexadecimal, e.g. 255 becomes "0xff".
Texts texts_of(const SurfaceFacts& f) {
  const OverrideSuggestion& s = f.assessment.suggestion;
  return {std::string(category_name(f.assessment.category)),
          s.category ? std::string(category_name(*s.category)) : "",
          std::string(s.text),
          f.format ? to_string(*f.format) : "",
          f.texture ? hex_id(*f.texture) : "",
          fmt::format("{:#x}", f.surface_type)};
}

// The picture's digest, empty for a surface that did not decode.
std::string picture_text(const SurveyRow& row) { return row.facts ? to_string(row.facts->digest) : std::string(); }

// Empty when the row has no change, so JSON records null for it.
std::string change_text(const SurveyRow& row) { return row.change ? std::string(change_name(*row.change)) : ""; }

// Empty text stands for "no value", so a real empty string cannot be told apart from an absent
// one.
Json text_or_null(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

// Both keys are written as null without a likeness, so every object has them once likeness is
// requested.
void add_group(Json& o, const SurveyRow& row) {
  o["group"] = row.likeness ? Json(hex_id(row.likeness->group)) : Json(nullptr);
  o["group_size"] = row.likeness ? Json(row.likeness->group_size) : Json(nullptr);
}

// Null means the row has no likeness at all; an empty array means it has one with no similar
// surfaces listed.
Json similar_json(const SurveyRow& row) {
  if (!row.likeness) return nullptr;
  Json similar = Json::array();
  for (const SimilarSurface& s : row.likeness->similar) similar.push_back({{"did", hex_id(s.did)}, {"distance", s.distance}});
  return similar;
}

// All three keys are written even without a learned category, so the object's shape does not
// depend on the row.
void add_learned(Json& o, const SurveyRow& row) {
  if (!row.learned) {
    o["learned"] = nullptr;
    o["learned_confidence"] = nullptr;
    o["learned_from"] = nullptr;
    return;
  }
  o["learned"] = row.learned->category;
  o["learned_confidence"] = row.learned->confidence;
  o["learned_from"] = row.learned->from ? Json(hex_id(*row.learned->from)) : Json(nullptr);
}

// The model keys are always written, as survey_columns always adds the model columns.
void add_model(Json& o, const SurveyRow& row) {
  o["model"] = row.model ? Json(row.model->category) : Json(nullptr);
  o["model_confidence"] = row.model ? Json(row.model->confidence) : Json(nullptr);
}

// Each category name becomes a key of a JSON object holding its probability; null when the row has
// no model.
Json model_probabilities(const SurveyRow& row) {
  if (!row.model) return nullptr;
  Json probabilities = Json::object();
  for (const auto& [category, probability] : row.model->probabilities) probabilities[category] = probability;
  return probabilities;
}

}  // namespace

// The order must match the ten statistic column names from kFirstStatisticColumn on, because both
// outputs pair values with names by position.
std::vector<float> statistics(const SurfaceStats& s) {
  return {s.mean_rgb[0], s.mean_rgb[1], s.mean_rgb[2], s.std_rgb[0],   s.std_rgb[1],
          s.std_rgb[2],  s.luminance,   s.luminance_variance, s.dominant_hue, s.saturation};
}

// The names are taken from survey_columns so the two lists cannot drift apart.
std::vector<std::string> statistic_columns() {
  const std::vector<std::string> columns = survey_columns({});
  return {columns.begin() + kFirstStatisticColumn, columns.begin() + kFirstStatisticColumn + 10};
}

// The 21 base columns come first: the identifier, 19 fact and statistic columns, then error. Next
// come refs and landblocks, the group columns, picture, change, the override columns, and last the
// two model columns.
std::vector<std::string> survey_columns(SurveyColumns extra) {
  std::vector<std::string> columns = {
      "did",    "category", "suggested", "suggestion", "solid",     "width",     "height",
      "format", "texture",  "surface_type", "mean_r",  "mean_g",    "mean_b",    "std_r",
      "std_g",  "std_b",    "luminance", "luminance_variance", "dominant_hue", "saturation", "error"};
  if (extra.use) columns.insert(columns.end(), {"refs", "landblocks"});
  if (extra.likeness) columns.insert(columns.end(), {"group", "group_size"});
  columns.push_back("picture");
  if (extra.change) columns.push_back("change");
  if (extra.overrides) columns.insert(columns.end(), {"override", "final", "learned", "learned_confidence", "learned_from"});
  columns.insert(columns.end(), {"model", "model_confidence"});
  return columns;
}

// Cells are pushed in exactly the order survey_columns lists, one per header.
std::vector<std::string> csv_cells(const SurveyRow& row, SurveyColumns extra) {
  std::vector<std::string> cells = {hex_id(row.did)};
  if (row.facts) {
    const Texts t = texts_of(*row.facts);
    cells.insert(cells.end(), {t.category, t.suggested, t.suggestion, row.facts->solid ? "true" : "false",
                               fmt::format("{}", row.facts->width), fmt::format("{}", row.facts->height), t.format,
                               t.texture, t.surface_type});
    for (float value : statistics(row.facts->assessment.stats)) cells.push_back(fmt::format("{}", value));
  } else {
    // An undecoded row gets empty cells for columns 1 to 19, so error still lands in column 20, as
    // it does after 1 + 9 + 10 cells for a decoded row.
    cells.resize(20);
  }
  cells.push_back(row.error);
  if (extra.use) {
    // A row that never had a use attached reports zero references and zero landblocks rather than
    // empty cells.
    const SurfaceUse use = row.use.value_or(SurfaceUse{});
    cells.insert(cells.end(), {fmt::format("{}", use.refs), fmt::format("{}", use.landblocks)});
  }
  // A requested but missing likeness still takes two empty cells to keep later columns aligned.
  if (!extra.likeness) {
  } else if (row.likeness) {
    cells.insert(cells.end(), {hex_id(row.likeness->group), fmt::format("{}", row.likeness->group_size)});
  } else {
    cells.insert(cells.end(), {"", ""});
  }
  cells.push_back(picture_text(row));
  if (extra.change) cells.push_back(change_text(row));
  if (extra.overrides) {
    cells.insert(cells.end(), {row.override_category.value_or(""), final_category(row)});
    if (row.learned) {
      // Confidences keep two decimals, e.g. 0.8765 becomes "0.88"; the JSON output keeps the full
      // value.
      cells.insert(cells.end(), {row.learned->category, fmt::format("{:.2f}", row.learned->confidence),
                                 row.learned->from ? hex_id(*row.learned->from) : ""});
    } else {
      cells.insert(cells.end(), {"", "", ""});
    }
  }
  if (row.model) {
    cells.insert(cells.end(), {row.model->category, fmt::format("{:.2f}", row.model->confidence)});
  } else {
    cells.insert(cells.end(), {"", ""});
  }
  return cells;
}

Json json_object(const SurveyRow& row, SurveyColumns extra) {
  Json o = Json::object();
  o["did"] = hex_id(row.did);
  // The base and statistic columns sit at the same positions whatever extras are asked for, so the
  // plain list names them.
  const std::vector<std::string> columns = survey_columns({});
  if (row.facts) {
    const Texts t = texts_of(*row.facts);
    o["category"] = t.category;
    o["suggested"] = text_or_null(t.suggested);
    o["suggestion"] = t.suggestion;
    o["solid"] = row.facts->solid;
    o["width"] = row.facts->width;
    o["height"] = row.facts->height;
    o["format"] = text_or_null(t.format);
    o["texture"] = text_or_null(t.texture);
    o["surface_type"] = t.surface_type;
    const std::vector<float> stats = statistics(row.facts->assessment.stats);
    // The statistic keys are the CSV column names, e.g. mean_r, so both outputs use the same
    // vocabulary.
    for (std::size_t i = 0; i < stats.size(); ++i) o[columns[kFirstStatisticColumn + i]] = stats[i];
  } else {
    // The same 19 keys are set to null; did keeps its value, and error is written next.
    for (std::size_t i = 1; i < 20; ++i) o[columns[i]] = nullptr;
  }
  o["error"] = text_or_null(row.error);
  if (extra.use) {
    const SurfaceUse use = row.use.value_or(SurfaceUse{});
    o["refs"] = use.refs;
    o["landblocks"] = use.landblocks;
  }
  if (extra.likeness) add_group(o, row);
  o["picture"] = text_or_null(picture_text(row));
  if (extra.change) o["change"] = text_or_null(change_text(row));
  if (extra.overrides) {
    o["override"] = text_or_null(row.override_category.value_or(""));
    o["final"] = text_or_null(final_category(row));
    add_learned(o, row);
  }
  add_model(o, row);
  // JSON also carries the colour means and deviations as three-element arrays, beside the
  // per-channel keys.
  if (row.facts) {
    const SurfaceStats& s = row.facts->assessment.stats;
    o["mean_rgb"] = {s.mean_rgb[0], s.mean_rgb[1], s.mean_rgb[2]};
    o["std_rgb"] = {s.std_rgb[0], s.std_rgb[1], s.std_rgb[2]};
  } else {
    o["mean_rgb"] = nullptr;
    o["std_rgb"] = nullptr;
  }
  if (extra.likeness) o["similar"] = similar_json(row);
  o["model_probabilities"] = model_probabilities(row);
  return o;
}

std::string survey_csv(std::span<const SurveyRow> rows, SurveyColumns extra) {
  // The header line comes first, then one line per row.
  std::string text = csv_line(survey_columns(extra));
  for (const SurveyRow& row : rows) text += csv_line(csv_cells(row, extra));
  return text;
}

std::string survey_jsonl(std::span<const SurveyRow> rows, SurveyColumns extra) {
  std::string text;
  for (const SurveyRow& row : rows) {
    // A byte that is not UTF-8 (an operating system's message in another
    // locale) becomes U+FFFD instead of failing the whole file.
    text += json_object(row, extra).dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\n';
  }
  return text;
}

}  // namespace tarnvale::workbench
