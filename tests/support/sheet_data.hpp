#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tarnvale::testing {

// The survey's data inside a contact sheet (index.html), which its script
// draws the cards from; null when the page has none.
inline nlohmann::json contact_sheet_data(const std::string& html) {
  const std::string open = R"(<script type="application/json" id="sheet-data">)";
  const std::size_t begin = html.find(open);
  if (begin == std::string::npos) return nullptr;
  const std::size_t end = html.find("</script>", begin);
  return nlohmann::json::parse(html.substr(begin + open.size(), end - begin - open.size()));
}

}  // namespace tarnvale::testing
