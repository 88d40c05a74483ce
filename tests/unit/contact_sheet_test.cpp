// The contact sheet's page as the survey writes it: the survey's data the
// script draws from (sections by final category, cards, the given table) and
// the page around it. The script itself is tested in a browser
// (tests/browser).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "page/contact_sheet.hpp"
#include "sheet_data.hpp"

namespace tarnvale::workbench {
namespace {

using nlohmann::json;

SurveyRow white_row(std::uint32_t did) {  // Snow, with the suggestion to make it Generic
  DecodedSurface surface{.pixels = {255, 255, 255, 255}, .width = 1, .height = 1, .solid = true, .surface_type = 0};
  return survey_row(did, surface);
}

SurveyRow failed_row(std::uint32_t did, std::string error) {
  SurveyRow row;
  row.did = did;
  row.error = std::move(error);
  return row;
}

std::string page_of(std::span<const SurveyRow> rows, const std::string& archive_name, const GivenTable* given = nullptr) {
  return contact_sheet(rows, archive_name, given).page;
}

// The object look-alikes.js sets: the JSON text inside JSON.parse('...').
json look_alikes_data(const std::string& script) {
  const std::string open = "globalThis.tarnvaleLookAlikes = JSON.parse('";
  const std::size_t begin = script.find(open);
  EXPECT_NE(begin, std::string::npos) << script;
  EXPECT_TRUE(script.ends_with("');\n")) << script;
  return json::parse(script.substr(begin + open.size(), script.size() - 4 - begin - open.size()));
}

json page_data(const std::string& html) {
  json data = testing::contact_sheet_data(html);
  EXPECT_FALSE(data.is_null());
  return data;
}

std::vector<std::string> section_names(const json& data) {
  std::vector<std::string> names;
  for (const json& section : data["sections"]) names.push_back(section["name"]);
  return names;
}

TEST(ContactSheetPage, SectionsFollowTheFinalCategoryInTheHeuristicsOrderThenTheTablesClassesThenFailures) {
  std::vector<SurveyRow> rows = {white_row(0x08000001), white_row(0x08000002), white_row(0x08000003),
                                 failed_row(0x08000004, "broken"), failed_row(0x08000005, "gone")};
  // As --overrides leaves them: overridden rows have no suggestion left.
  rows[1].override_category = "Glass";
  rows[2].override_category = "Brick";
  rows[3].override_category = "Cloth";
  for (SurveyRow* row : {&rows[1], &rows[2]}) row->facts->assessment.suggestion = {};

  const json data = page_data(page_of(rows, "client_portal.dat"));
  EXPECT_EQ(section_names(data), (std::vector<std::string>{"Snow", "Brick", "Cloth", "Glass", "Failed"}));
  const json& sections = data["sections"];
  EXPECT_EQ(sections[0]["cards"][0],
            json({{"did", "0x08000001"}, {"category", "Snow"}, {"suggested", "Generic"},
                  {"suggestion", "Generic (uniform light grey, no contextual snow signal — Snow rule fires on any "
                                 "near-white smooth surface)"},
                  {"format", "solid"}, {"width", 1},
                  {"height", 1}, {"thumb", true},
                  {"stats", {1.0, 1.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0}}}));
  EXPECT_EQ(sections[3]["cards"][0]["override"], "Glass");
  EXPECT_EQ(sections[3]["cards"][0]["category"], "Snow");
  EXPECT_FALSE(sections[3]["cards"][0].contains("suggested"));
  // A failed surface with an override goes where the override puts it.
  EXPECT_EQ(sections[2]["cards"][0], json({{"did", "0x08000004"}, {"override", "Cloth"}, {"error", "broken"}}));
  EXPECT_EQ(sections[4]["failed"], true);
  EXPECT_EQ(sections[4]["cards"][0]["did"], "0x08000005");
  EXPECT_EQ(data["categories"], json({"Stone", "Wood", "Metal", "Sand", "Lava", "Water", "Foliage", "Dirt", "Snow",
                                      "Generic"}));
  // The names of a card's stats, in their order.
  EXPECT_EQ(data["statistics"], json({"mean_r", "mean_g", "mean_b", "std_r", "std_g", "std_b", "luminance",
                                      "luminance_variance", "dominant_hue", "saturation"}));
}

TEST(ContactSheetPage, CarriesTheGivenTableLineByLineOrANewOne) {
  const std::vector<SurveyRow> rows = {white_row(0x08000001)};
  const json fresh = page_data(page_of(rows, "client_portal.dat"))["table"];
  EXPECT_EQ(fresh, json({{"name", "overrides.csv"},
                         {"given", false},
                         {"columns", {"did", "category", "note"}},
                         {"ending", "\n"},
                         {"lines", {{{"text", "did,category,note"}, {"ending", "\n"}}}}}));

  const auto table = OverrideTable::parse("# ours\r\ncategory,did\r\nGlass,0x8000001\r\n");
  ASSERT_TRUE(table.has_value());
  const GivenTable given{*table, "team.csv"};
  const json data = page_data(page_of(rows, "client_portal.dat", &given));
  EXPECT_EQ(data["table"],
            json({{"name", "team.csv"},
                  {"given", true},
                  {"columns", {"category", "did"}},
                  {"ending", "\r\n"},
                  {"lines",
                   {{{"text", "# ours"}, {"ending", "\r\n"}},
                    {{"text", "category,did"}, {"ending", "\r\n"}},
                    {{"text", "Glass,0x8000001"}, {"ending", "\r\n"}, {"did", "0x08000001"}, {"category", "Glass"},
                     {"note", ""}}}}}));
  // Edits are kept under a key of the survey's data: another table, another key.
  EXPECT_NE(data["key"], page_data(page_of(rows, "client_portal.dat"))["key"]);
  EXPECT_EQ(data["key"], page_data(page_of(rows, "client_portal.dat", &given))["key"]);
}

TEST(ContactSheetPage, GroupsStandTogetherAndLookAlikesComeBesideThePageByTheirPosition) {
  // 1 and 4 share a picture, and 6 uses between them; 2 has 10, 3 has 5.
  std::vector<SurveyRow> rows = {white_row(0x08000001), white_row(0x08000002), white_row(0x08000003),
                                 white_row(0x08000004), failed_row(0x08000005, "broken")};
  const std::uint64_t refs[] = {0, 10, 5, 6};
  for (std::size_t i = 0; i < 4; ++i) {
    rows[i].use = SurfaceUse{.refs = refs[i], .landblocks = 1};
    rows[i].likeness = Likeness{.group = rows[i].did, .group_size = 1, .similar = {}};
  }
  rows[3].likeness->group = 0x08000001;
  rows[0].likeness->group_size = rows[3].likeness->group_size = 2;
  rows[1].likeness->similar = {{.did = 0x08000003, .distance = 0.1234}, {.did = 0x08000001, .distance = 1.5}};
  // 2 and 3 have the model's opinion, the others none.
  rows[1].model = ModelOpinion{.probabilities = {{"Snow", 0.9375}, {"Stone", 0.0625}}, .category = "Snow", .confidence = 0.94};
  rows[2].model = ModelOpinion{.probabilities = {{"Snow", 0.3}, {"Stone", 0.7}}, .category = "Stone", .confidence = 0.7};

  const ContactSheet sheet = contact_sheet(rows, "client_portal.dat");
  const json data = page_data(sheet.page);
  std::vector<std::string> order;
  for (const json& card : data["sections"][0]["cards"]) order.push_back(card["did"]);
  // The group stands in one place (its uses summed: 6, before 3's 5), its members by their own uses.
  EXPECT_EQ(order, (std::vector<std::string>{"0x08000002", "0x08000004", "0x08000001", "0x08000003"}));
  const json& cards = data["sections"][0]["cards"];
  EXPECT_EQ(cards[1]["group"], "0x08000001");
  EXPECT_EQ(cards[1]["group_size"], 2);
  EXPECT_FALSE(cards[0].contains("group")) << "no group without a twin";
  EXPECT_EQ(cards[0]["model"], "Snow");
  EXPECT_EQ(cards[0]["model_confidence"], 0.94);
  EXPECT_FALSE(cards[1].contains("model")) << "no model's opinion, no key";
  EXPECT_EQ(data["learning"], json({{"distance_scale", kLearnedDistanceScale},
                                    {"prior", kLearnedPrior},
                                    {"minimum_confidence", kLearnedMinimumConfidence},
                                    {"table_confidence", kLearnedTableConfidence},
                                    {"model_weight", kLearnedModelWeight},
                                    {"calibration_strength", kCalibrationStrength}}));
  // The page holds no look-alikes: they come in look-alikes.js, under the
  // page's key, by position in dids, then the distance in ten-thousandths;
  // null for the surface that failed. The priors come with them, in
  // ten-thousandths, the model's categories once.
  for (const json& card : cards) EXPECT_FALSE(card.contains("similar")) << card["did"];
  EXPECT_FALSE(data.contains("dids"));
  EXPECT_EQ(look_alikes_data(sheet.look_alikes),
            json({{"dids", {"0x08000001", "0x08000002", "0x08000003", "0x08000004", "0x08000005"}},
                  {"similar", {json::array(), {2, 1234, 0, 15000}, json::array(), json::array(), nullptr}},
                  {"priors", {{"categories", {"Snow", "Stone"}},
                              {"rows", {nullptr, {9375, 625}, {3000, 7000}, nullptr, nullptr}}}},
                  {"key", data["key"]}}));
  // Other look-alikes, another key: the edits of one survey never meet the other's.
  rows[1].likeness->similar[0].distance = 0.1235;
  const ContactSheet other = contact_sheet(rows, "client_portal.dat");
  EXPECT_NE(page_data(other.page)["key"], data["key"]);
  EXPECT_EQ(look_alikes_data(other.look_alikes)["key"], page_data(other.page)["key"]);
}

TEST(ContactSheetPage, TextFromTheArchiveCannotEndTheDataOrTheTitle) {
  const std::vector<SurveyRow> rows = {failed_row(0x08000001, "</script><script>alert(1)</script> \xff")};
  const std::string html = page_of(rows, "<b>client</b>.dat");
  EXPECT_NE(html.find("<title>Surfaces of &lt;b&gt;client&lt;/b&gt;.dat</title>"), std::string::npos);
  EXPECT_EQ(html.find("</script><script>alert"), std::string::npos);
  // Invalid UTF-8 is replaced, not fatal.
  EXPECT_EQ(page_data(html)["sections"][0]["cards"][0]["error"], "</script><script>alert(1)</script> \xEF\xBF\xBD");
}

}  // namespace
}  // namespace tarnvale::workbench
