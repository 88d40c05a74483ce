#include "page/look_alikes.hpp"

#include <cmath>
#include <unordered_map>

#include "tarnvale/workbench/output/hex_id.hpp"

namespace tarnvale::workbench {

namespace {

// Every row's model probabilities as ten-thousandths, in the order of the
// categories listed once; null for a row without them.
Json priors_json(std::span<const SurveyRow> rows) {
  Json categories = Json::array();
  Json priors = Json::array();
  for (const SurveyRow& row : rows) {
    if (!row.model) {
      priors.push_back(nullptr);
      continue;
    }
    if (categories.empty()) {
      for (const auto& [category, probability] : row.model->probabilities) categories.push_back(category);
    }
    Json list = Json::array();
    for (const auto& [category, probability] : row.model->probabilities) list.push_back(std::llround(probability * 10000));
    priors.push_back(std::move(list));
  }
  return {{"categories", std::move(categories)}, {"rows", std::move(priors)}};
}

}  // namespace

Json look_alikes_json(std::span<const SurveyRow> rows) {
  // A look-alike by its position among the rows keeps thousands of lists short.
  std::unordered_map<std::uint32_t, std::size_t> position;
  Json dids = Json::array();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    position.emplace(rows[i].did, i);
    dids.push_back(hex_id(rows[i].did));
  }
  Json similar = Json::array();
  for (const SurveyRow& row : rows) {
    if (!row.likeness) {
      similar.push_back(nullptr);
      continue;
    }
    Json list = Json::array();
    for (const SimilarSurface& other : row.likeness->similar) {
      const auto at = position.find(other.did);
      if (at == position.end()) continue;  // never: look-alikes are surveyed surfaces
      list.push_back(at->second);
      list.push_back(std::llround(other.distance * 10000));
    }
    similar.push_back(std::move(list));
  }
  return {{"dids", std::move(dids)}, {"similar", std::move(similar)}, {"priors", priors_json(rows)}};
}

std::string look_alikes_script(const Json& look_alikes) {
  // JSON.parse of a string literal: browsers read a large JSON text about
  // twice as fast as the same object written as script. The text is
  // identifiers, numbers and punctuation; a quote or backslash, which could
  // not occur, would still be escaped.
  std::string text =
      "// The survey's look-alikes, for the contact sheet's learning (tarnvale survey).\n"
      "globalThis.tarnvaleLookAlikes = JSON.parse('";
  for (char c : look_alikes.dump()) {
    if (c == '\'' || c == '\\') text += '\\';
    text += c;
  }
  text += "');\n";
  return text;
}

}  // namespace tarnvale::workbench
