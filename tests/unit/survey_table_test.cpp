#include <gtest/gtest.h>

#include "survey/survey_table.hpp"

namespace tarnvale::workbench {
namespace {

SurveyRow decoded_row() {
  DecodedSurface surface{.pixels = {255, 255, 255, 255}, .width = 1, .height = 1, .solid = true, .surface_type = 0x10};
  return survey_row(0x0800ABCD, surface);
}

TEST(SurveyTable, DecodedRowCells) {
  SurveyRow row = decoded_row();
  const auto cells = csv_cells(row, {});
  ASSERT_EQ(cells.size(), survey_columns({}).size());
  EXPECT_EQ(cells[0], "0x0800ABCD");
  EXPECT_EQ(cells[1], "Snow");
  EXPECT_EQ(cells[2], "Generic");
  EXPECT_TRUE(cells[3].starts_with("Generic (uniform light grey"));
  EXPECT_EQ(cells[4], "true");
  EXPECT_EQ(cells[7], "");     // no format for a solid colour
  EXPECT_EQ(cells[8], "");     // nor a texture
  EXPECT_EQ(cells[9], "0x10");
  EXPECT_EQ(cells[10], "1");   // the mean of white, shortest text
  EXPECT_EQ(cells[13], "0");
  EXPECT_EQ(cells[20], "");

  row.facts->format = PixelFormat::Dxt5;
  row.facts->texture = 0x6000A;
  row.facts->assessment.stats.luminance = 0.1f;
  const auto textured = csv_cells(row, {});
  EXPECT_EQ(textured[7], "Dxt5");
  EXPECT_EQ(textured[8], "0x0006000A");
  EXPECT_EQ(textured[16], "0.1");
  row.facts->format = pixel_format_from_code(22);
  EXPECT_EQ(csv_cells(row, {})[7], "Other(22)");
}

TEST(SurveyTable, FailedRowLeavesEveryCellButDidAndErrorEmpty) {
  const SurveyRow row = survey_row(0x08000001, SurfaceDecodeResult(std::unexpected(
      with_context("get_file 0x08000001", DatError(DatError::NotFound{0x08000001})))));
  const auto cells = csv_cells(row, {});
  EXPECT_EQ(cells.front(), "0x08000001");
  EXPECT_EQ(cells.back(), "get_file 0x08000001: File ID 08000001 not found in provider");
  for (std::size_t i = 1; i + 1 < cells.size(); ++i) EXPECT_EQ(cells[i], "") << i;

  const Json o = json_object(row, {});
  EXPECT_EQ(o["did"], "0x08000001");
  EXPECT_EQ(o["error"], cells.back());
  for (const char* key : {"category", "suggested", "solid", "width", "format", "saturation", "mean_rgb", "std_rgb"}) {
    EXPECT_TRUE(o[key].is_null()) << key;
  }
}

TEST(SurveyTable, JsonHasTheColumnsInOrderThenTheArrays) {
  const Json o = json_object(decoded_row(), {});
  std::vector<std::string> keys;
  for (const auto& [key, value] : o.items()) keys.push_back(key);
  std::vector<std::string> expected = survey_columns({});
  expected.insert(expected.end(), {"mean_rgb", "std_rgb"});
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(o["solid"].is_boolean());
  EXPECT_TRUE(o["width"].is_number_unsigned());
  EXPECT_TRUE(o["format"].is_null());
  EXPECT_TRUE(o["error"].is_null());
  EXPECT_EQ(o["mean_rgb"], Json::array({1.0f, 1.0f, 1.0f}));
  EXPECT_NE(o.dump().find("\"mean_r\":1.0,"), std::string::npos);  // a number, not text
}

TEST(SurveyTable, UseColumnsComeLastAndDefaultToZero) {
  SurveyRow row = decoded_row();
  auto cells = csv_cells(row, {.use = true});
  EXPECT_EQ(survey_columns({.use = true}).back(), "landblocks");
  EXPECT_EQ(cells[cells.size() - 2], "0");
  row.use = SurfaceUse{.refs = 156, .landblocks = 3};
  cells = csv_cells(row, {.use = true});
  EXPECT_EQ(cells[cells.size() - 2], "156");
  EXPECT_EQ(cells.back(), "3");
  EXPECT_EQ(json_object(row, {.use = true})["refs"], 156);
}

TEST(SurveyTable, OverrideAndFinalComeAfterEverythingElse) {
  struct Case {
    std::string name;
    SurveyRow row;
    std::optional<std::string> override_category;
    std::string final_category;
  };
  const SurveyRow failed = survey_row(0x08000001, SurfaceDecodeResult(std::unexpected(
      with_context("get_file 0x08000001", DatError(DatError::NotFound{0x08000001})))));
  const std::vector<Case> cases = {
      {"decoded, no override", decoded_row(), std::nullopt, "Snow"},
      {"decoded, overridden", decoded_row(), "Glass", "Glass"},
      {"failed, no override", failed, std::nullopt, ""},
      {"failed, overridden", failed, "Cloth", "Cloth"},
  };
  const std::vector<std::string> columns = survey_columns({.use = true, .overrides = true});
  ASSERT_EQ(std::vector<std::string>(columns.end() - 4, columns.end()),
            (std::vector<std::string>{"refs", "landblocks", "override", "final"}));
  for (Case c : cases) {
    c.row.override_category = c.override_category;
    EXPECT_EQ(final_category(c.row), c.final_category) << c.name;
    const auto cells = csv_cells(c.row, {.use = true, .overrides = true});
    ASSERT_EQ(cells.size(), columns.size()) << c.name;
    EXPECT_EQ(cells[cells.size() - 2], c.override_category.value_or("")) << c.name;
    EXPECT_EQ(cells.back(), c.final_category) << c.name;

    const Json o = json_object(c.row, {.overrides = true});
    EXPECT_EQ(o["override"], c.override_category ? Json(*c.override_category) : Json(nullptr)) << c.name;
    EXPECT_EQ(o["final"], c.final_category.empty() ? Json(nullptr) : Json(c.final_category)) << c.name;
    EXPECT_FALSE(o.contains("refs")) << c.name;
    // Without a table, neither column is there.
    EXPECT_EQ(csv_cells(c.row, {}).size(), survey_columns({}).size()) << c.name;
    EXPECT_FALSE(json_object(c.row, {}).contains("final")) << c.name;
  }
}

}  // namespace
}  // namespace tarnvale::workbench
