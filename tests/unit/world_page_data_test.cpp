// world.js, the contact sheet's world data: a script whose one JSON text
// holds the colour map, the held landblocks as runs, the totals and every
// surface's landblocks.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "world/viridis.hpp"
#include "world/world_map.hpp"
#include "page/world_page_data.hpp"

namespace tarnvale::workbench {
namespace {

// The JSON text inside JSON.parse('...'), after checking that it needs no
// escaping inside a single-quoted script string.
nlohmann::json parse_script(const std::string& script) {
  const std::string open = "globalThis.tarnvaleWorld = JSON.parse('";
  const auto begin = script.find(open);
  EXPECT_NE(begin, std::string::npos) << script;
  EXPECT_TRUE(script.ends_with("');\n"));
  const std::string text = script.substr(begin + open.size(), script.size() - 4 - begin - open.size());
  EXPECT_EQ(text.find_first_of("'\\\n\r"), std::string::npos);
  return nlohmann::json::parse(text);
}

TEST(WorldPageScript, HoldsRunsTotalsSurfacePairsAndTheColourMap) {
  constexpr std::uint32_t kS1 = 0x08000001, kS2 = 0x08000002;
  const std::vector<std::uint16_t> held = {0x0000, 0x0001, 0x0002, 0x0005, 0x0100, 0xFFFE, 0xFFFF};
  const std::vector<LandblockUses> landblocks = {
      {0x0001, {{kS1, 2}, {kS2, 3}}},
      {0x0002, {}},  // counted, but nothing references it
      {0x0100, {{kS1, 7}}},
      {0xFFFF, {{kS2, 1}}},
  };
  const nlohmann::json world = parse_script(world_page_script(held, landblocks));

  EXPECT_EQ(world["held"], nlohmann::json::parse("[[0,2],[5,5],[256,256],[65534,65535]]"));
  EXPECT_EQ(world["totals"], nlohmann::json::parse("[1,5,256,7,65535,1]"));
  EXPECT_EQ(world["surfaces"], nlohmann::json::parse(R"({"0x08000001":[1,2,256,7],"0x08000002":[1,3,65535,1]})"));
  ASSERT_EQ(world["colours"].size(), kViridis.size());
  for (std::size_t i = 0; i < kViridis.size(); ++i) {
    EXPECT_EQ(world["colours"][i], fmt::format("#{:02x}{:02x}{:02x}", kViridis[i][0], kViridis[i][1], kViridis[i][2]));
  }
  EXPECT_EQ(world["colours"][0], "#440154");
  EXPECT_EQ(world["colours"][255], "#fde725");
  EXPECT_EQ(world["empty"], fmt::format("#{0:02x}{0:02x}{0:02x}", kEmptyLandblockColour[0]));
}

TEST(WorldPageScript, AnEmptyWorldIsStillAWholeObject) {
  const nlohmann::json world = parse_script(world_page_script({}, {}));
  EXPECT_EQ(world["held"], nlohmann::json::array());
  EXPECT_EQ(world["totals"], nlohmann::json::array());
  EXPECT_EQ(world["surfaces"], nlohmann::json::object());
}

}  // namespace
}  // namespace tarnvale::workbench
