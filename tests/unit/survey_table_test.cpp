/*
 * Tests how a survey row becomes a CSV row and a JSON object, and which columns appear for each
 * set of SurveyColumns flags. survey_row builds a SurveyRow from either a DecodedSurface or a
 * failed SurfaceDecodeResult, and tests then set its optional parts (facts, use, likeness,
 * override, learned, model) by hand. csv_cells and json_object must follow survey_columns exactly:
 * the same count, the same order, with error, then the use columns, then group and picture, then
 * the override and learned columns, and the model pair always last. A failed row keeps only its
 * did and error text; every other cell is empty and every other JSON value is null.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "tarnvale/workbench/survey/survey_table.hpp"

namespace tarnvale::workbench {
namespace {

// A 1 x 1 opaque white solid surface with surface_type 0x10; the tests below expect it to come out
// in category "Snow", so it is the shared fixture for any row that decoded.
SurveyRow decoded_row() {
  DecodedSurface surface{.pixels = {255, 255, 255, 255}, .width = 1, .height = 1, .solid = true, .surface_type = 0x10};
  return survey_row(0x0800ABCD, surface);
}

TEST(SurveyTable, DecodedRowCells) {
  SurveyRow row = decoded_row();
  // An empty SurveyColumns still gives group, group_size and picture, because likeness is on
  // unless switched off; the cell count must equal the column count.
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

  // facts exists only for a decoded row, so the textured-format and luminance cells are checked by
  // editing it in place rather than decoding a real texture.
  row.facts->format = PixelFormat::Dxt5;
  row.facts->texture = 0x6000A;
  row.facts->assessment.stats.luminance = 0.1f;
  const auto textured = csv_cells(row, {});
  EXPECT_EQ(textured[7], "Dxt5");
  // The texture id is zero-padded to eight upper-case hex digits, so 0x6000A prints as 0x0006000A;
  // luminance 0.1f prints as "0.1", the shortest text, not the float's full expansion.
  EXPECT_EQ(textured[8], "0x0006000A");
  EXPECT_EQ(textured[16], "0.1");
  // Code 22 has no name, so its cell carries the raw code as Other(22).
  row.facts->format = pixel_format_from_code(22);
  EXPECT_EQ(csv_cells(row, {})[7], "Other(22)");
}

TEST(SurveyTable, FailedRowLeavesEveryCellButDidAndErrorEmpty) {
  // A not-found error wrapped in one context gives the error cell its "context: cause" text,
  // joined with ": ".
  const SurveyRow row = survey_row(0x08000001, SurfaceDecodeResult(std::unexpected(
      with_context("get_file 0x08000001", DatError(DatError::NotFound{0x08000001})))));
  const auto cells = csv_cells(row, {});
  // Column 20 is the error column with no extra flags; the loop below requires every cell but the
  // first (did) and this one to be empty.
  const std::size_t error = 20;
  EXPECT_EQ(survey_columns({})[error], "error");
  EXPECT_EQ(cells.front(), "0x08000001");
  EXPECT_EQ(cells[error], "get_file 0x08000001: File ID 08000001 not found in provider");
  for (std::size_t i = 1; i < cells.size(); ++i) {
    if (i != error) {
      EXPECT_EQ(cells[i], "") << i;
    }
  }

  // In JSON the missing values of a failed row are null rather than empty strings, and the error
  // text is the same as in the CSV cell.
  const Json o = json_object(row, {});
  EXPECT_EQ(o["did"], "0x08000001");
  EXPECT_EQ(o["error"], cells[error]);
  for (const char* key : {"category", "suggested", "solid", "width", "format", "saturation", "mean_rgb", "std_rgb",
                          "group", "group_size", "picture", "similar"}) {
    EXPECT_TRUE(o[key].is_null()) << key;
  }
}

TEST(SurveyTable, JsonHasTheColumnsInOrderThenTheArrays) {
  const Json o = json_object(decoded_row(), {});
  std::vector<std::string> keys;
  // This comparison needs the object to keep its keys in insertion order, since the column order
  // is not alphabetical.
  for (const auto& [key, value] : o.items()) keys.push_back(key);
  std::vector<std::string> expected = survey_columns({});
  // The JSON-only arrays come after every column, in this fixed order.
  expected.insert(expected.end(), {"mean_rgb", "std_rgb", "similar", "model_probabilities"});
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(o["solid"].is_boolean());
  EXPECT_TRUE(o["width"].is_number_unsigned());
  EXPECT_TRUE(o["format"].is_null());
  EXPECT_TRUE(o["error"].is_null());
  // The mean of pure white is 1.0 per channel, so colour statistics are on a 0 to 1 scale.
  EXPECT_EQ(o["mean_rgb"], Json::array({1.0f, 1.0f, 1.0f}));
  // Searching the dumped text checks that mean_r is written as a JSON number, not a quoted string.
  EXPECT_NE(o.dump().find("\"mean_r\":1.0,"), std::string::npos);  // a number, not text
}

TEST(SurveyTable, UseColumnsFollowTheErrorAndDefaultToZero) {
  SurveyRow row = decoded_row();
  const std::vector<std::string> columns = survey_columns({.use = true});
  // The use columns refs and landblocks sit right after error, so with use on the last eight
  // columns run from error to model_confidence.
  ASSERT_EQ(std::vector<std::string>(columns.end() - 8, columns.end()),
            (std::vector<std::string>{"error", "refs", "landblocks", "group", "group_size", "picture", "model",
                                      "model_confidence"}));
  auto cells = csv_cells(row, {.use = true});
  // With row.use unset, refs (seventh from the end) is "0", not empty.
  EXPECT_EQ(cells[cells.size() - 7], "0");
  row.use = SurfaceUse{.refs = 156, .landblocks = 3};
  cells = csv_cells(row, {.use = true});
  EXPECT_EQ(cells[cells.size() - 7], "156");
  EXPECT_EQ(cells[cells.size() - 6], "3");
  // JSON carries refs as a number.
  EXPECT_EQ(json_object(row, {.use = true})["refs"], 156);
}

TEST(SurveyTable, GroupAndSimilarSurfaces) {
  SurveyRow row = decoded_row();
  // group is the identifier of the group's representative and similar lists neighbours with their
  // distances, which JSON keeps in the given order.
  row.likeness = Likeness{.group = 0x08000003, .group_size = 2, .similar = {{0x08000009, 0.0731}, {0x0800000A, 0.25}}};
  const auto cells = csv_cells(row, {});
  EXPECT_EQ(cells[cells.size() - 5], "0x08000003");
  EXPECT_EQ(cells[cells.size() - 4], "2");
  const Json o = json_object(row, {});
  EXPECT_EQ(o["group"], "0x08000003");
  EXPECT_EQ(o["group_size"], 2);
  EXPECT_EQ(o["similar"].dump(), R"([{"did":"0x08000009","distance":0.0731},{"did":"0x0800000A","distance":0.25}])");
  // show without a table has none of them.
  EXPECT_EQ(csv_cells(row, {.likeness = false}).size(), 24u);
  EXPECT_FALSE(json_object(row, {.likeness = false}).contains("similar"));
}

TEST(SurveyTable, OverrideAndFinalComeAfterEverythingElse) {
  struct Case {
    std::string name;
    SurveyRow row;
    std::optional<std::string> override_category;
    std::string final_category;
  };
  // A failed row has no category of its own, so only an override can give it a final one.
  const SurveyRow failed = survey_row(0x08000001, SurfaceDecodeResult(std::unexpected(
      with_context("get_file 0x08000001", DatError(DatError::NotFound{0x08000001})))));
  const std::vector<Case> cases = {
      {"decoded, no override", decoded_row(), std::nullopt, "Snow"},
      {"decoded, overridden", decoded_row(), "Glass", "Glass"},
      {"failed, no override", failed, std::nullopt, ""},
      {"failed, overridden", failed, "Cloth", "Cloth"},
  };
  const std::vector<std::string> columns = survey_columns({.use = true, .overrides = true});
  // With use and overrides both on, override and final come after picture and before the learned
  // and model columns.
  ASSERT_EQ(std::vector<std::string>(columns.end() - 12, columns.end()),
            (std::vector<std::string>{"refs", "landblocks", "group", "group_size", "picture", "override", "final",
                                      "learned", "learned_confidence", "learned_from", "model", "model_confidence"}));
  // Each Case is copied so that setting override_category on its row leaves the shared cases
  // untouched.
  for (Case c : cases) {
    c.row.override_category = c.override_category;
    // final_category takes the override when there is one, otherwise the decoded category, and is
    // empty for a failed row with no override.
    EXPECT_EQ(final_category(c.row), c.final_category) << c.name;
    const auto cells = csv_cells(c.row, {.use = true, .overrides = true});
    ASSERT_EQ(cells.size(), columns.size()) << c.name;
    EXPECT_EQ(cells[cells.size() - 7], c.override_category.value_or("")) << c.name;
    EXPECT_EQ(cells[cells.size() - 6], c.final_category) << c.name;

    const Json o = json_object(c.row, {.overrides = true});
    EXPECT_EQ(o["override"], c.override_category ? Json(*c.override_category) : Json(nullptr)) << c.name;
    // An empty final category becomes JSON null rather than "".
    EXPECT_EQ(o["final"], c.final_category.empty() ? Json(nullptr) : Json(c.final_category)) << c.name;
    // The JSON here was built with overrides only, so the use column refs must be absent.
    EXPECT_FALSE(o.contains("refs")) << c.name;
    // Without a table, neither column is there.
    EXPECT_EQ(csv_cells(c.row, {}).size(), survey_columns({}).size()) << c.name;
    EXPECT_FALSE(json_object(c.row, {}).contains("final")) << c.name;
  }
}

TEST(SurveyTable, LearnedSuggestionFollowsFinalWithTwoDecimals) {
  SurveyRow row = decoded_row();
  // The learned trio sits between final and the two model columns, which is why the slice ends two
  // before the end.
  const auto empty = csv_cells(row, {.overrides = true});
  EXPECT_EQ(std::vector<std::string>(empty.end() - 5, empty.end() - 2), (std::vector<std::string>{"", "", ""}));
  EXPECT_TRUE(json_object(row, {.overrides = true})["learned"].is_null());
  row.learned = LearnedSuggestion{"Stone", 0.8, 0x08000045};
  const auto cells = csv_cells(row, {.overrides = true});
  // The CSV prints the confidence with exactly two decimals (0.8 as "0.80") and the source surface
  // as eight-digit hex.
  EXPECT_EQ(std::vector<std::string>(cells.end() - 5, cells.end() - 2),
            (std::vector<std::string>{"Stone", "0.80", "0x08000045"}));
  const Json o = json_object(row, {.overrides = true});
  EXPECT_EQ(o["learned"], "Stone");
  // JSON keeps the confidence as a plain number, so it dumps as 0.8.
  EXPECT_EQ(o["learned_confidence"].dump(), "0.8");
  EXPECT_EQ(o["learned_from"], "0x08000045");
}

// The model's opinion comes last whatever the other columns: its category
// and its confidence with two decimals, empty (null) without one; the JSON
// also carries every probability.
TEST(SurveyTable, ModelColumnsComeLastAndAreEmptyWithoutAnOpinion) {
  SurveyRow row = decoded_row();
  // Both the fewest and the most columns are checked, to show no flag pushes anything past the
  // model pair.
  for (const SurveyColumns extra : {SurveyColumns{}, SurveyColumns{.use = true, .overrides = true, .change = true}}) {
    const std::vector<std::string> columns = survey_columns(extra);
    ASSERT_EQ(std::vector<std::string>(columns.end() - 2, columns.end()),
              (std::vector<std::string>{"model", "model_confidence"}));
    const auto cells = csv_cells(row, extra);
    ASSERT_EQ(cells.size(), columns.size());
    EXPECT_EQ(std::vector<std::string>(cells.end() - 2, cells.end()), (std::vector<std::string>{"", ""}));
    const Json o = json_object(row, extra);
    for (const char* key : {"model", "model_confidence", "model_probabilities"}) EXPECT_TRUE(o[key].is_null()) << key;
  }
  // The CSV shows the given confidence with two decimals; the JSON probabilities map is dumped
  // with each category's value as given.
  row.model = ModelOpinion{.probabilities = {{"Snow", 0.0625}, {"Stone", 0.9375}}, .category = "Stone", .confidence = 0.94};
  const auto cells = csv_cells(row, {});
  EXPECT_EQ(std::vector<std::string>(cells.end() - 2, cells.end()), (std::vector<std::string>{"Stone", "0.94"}));
  const Json o = json_object(row, {});
  EXPECT_EQ(o["model"], "Stone");
  EXPECT_EQ(o["model_confidence"].dump(), "0.94");
  EXPECT_EQ(o["model_probabilities"].dump(), R"({"Snow":0.0625,"Stone":0.9375})");
}

// The picture cell is the digest of the decoded pixels and their size, and
// nothing else: the same pixels under another format or other flags keep it,
// the same bytes in another shape do not. It follows group_size whatever the
// other columns, and is empty (null) for a failed surface.
TEST(SurveyTable, PictureFollowsTheGroupAndIgnoresFormatAndFlags) {
  // Two RGBA8 pixels, so 2 x 1 and 1 x 2 use the same eight bytes in different shapes.
  const std::vector<std::uint8_t> pixels = {10, 20, 30, 255, 40, 50, 60, 128};
  auto row_of = [&](std::uint32_t width, std::uint32_t height, std::optional<PixelFormat> format, std::uint32_t flags) {
    DecodedSurface surface{.pixels = pixels, .width = width, .height = height, .solid = false, .surface_type = flags,
                           .texture_id = 0x06000001, .format = format};
    return survey_row(0x08000001, surface);
  };
  auto picture_of = [](const SurveyRow& row, SurveyColumns extra) {
    const std::vector<std::string> columns = survey_columns(extra);
    // The picture column's index moves with the flags, so it is looked up by name on each call.
    const auto at = std::ranges::find(columns, "picture") - columns.begin();
    // Picture comes right after group_size when likeness is on and right after error when it is
    // off.
    EXPECT_EQ(columns[at - 1], extra.likeness ? "group_size" : "error");
    const std::string cell = csv_cells(row, extra)[at];
    // The JSON value mirrors the CSV cell, becoming null when the cell is empty.
    EXPECT_EQ(json_object(row, extra)["picture"], cell.empty() ? Json(nullptr) : Json(cell));
    return cell;
  };
  const std::string wide = picture_of(row_of(2, 1, PixelFormat::Dxt5, 0x2), {});
  EXPECT_EQ(wide, to_string(picture_digest(pixels, 2, 1)));
  // A different pixel format and the extra use and override columns give the same digest.
  EXPECT_EQ(picture_of(row_of(2, 1, PixelFormat::A8R8G8B8, 0x2), {.use = true, .overrides = true}), wide);
  // A different surface_type (0x52 against 0x2) with likeness off still gives the same digest.
  EXPECT_EQ(picture_of(row_of(2, 1, PixelFormat::Dxt5, 0x52), {.likeness = false}), wide);
  // Swapping width and height over the same bytes changes the digest, so the size is part of it.
  EXPECT_NE(picture_of(row_of(1, 2, PixelFormat::Dxt5, 0x2), {}), wide);

  const SurveyRow failed = survey_row(0x08000001, SurfaceDecodeResult(std::unexpected(
      with_context("get_file 0x08000001", DatError(DatError::NotFound{0x08000001})))));
  // A failed row has no pixels, so its picture cell is empty.
  EXPECT_EQ(picture_of(failed, {.overrides = true}), "");
}

}  // namespace
}  // namespace tarnvale::workbench
