// The survey's contact sheet opened from disk in a real browser (headless
// Chromium), read back after its script ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string_view>

#include <fmt/format.h>

#include "csv_reader.hpp"
#include "file_text.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using testing::read_file;

using testing::ProcessResult;
using testing::run_process;
using testing::TempDir;

constexpr const char* kChromium = "/usr/bin/chromium";

// The page as the browser holds it once loading and scripts are done. The
// flags keep a sandboxed, offline machine quiet: no GPU, no background
// connections, a fresh profile. The sheet draws only the cards near the
// view, so the window is tall enough for the whole demo survey.
ProcessResult dump_dom(const std::string& url, const std::filesystem::path& profile) {
  return run_process("/usr/bin/timeout",
                     {"120", kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                      "--disable-background-networking", "--disable-component-update", "--disable-sync",
                      "--user-data-dir=" + profile.string(), "--window-size=1280,8000", "--virtual-time-budget=5000",
                      "--dump-dom", url});
}

// The cards a section of the dumped page holds.
std::size_t cards_in(std::string_view section) {
  std::size_t cards = 0;
  for (std::size_t at = section.find("<figure class=\"card"); at != std::string_view::npos;
       at = section.find("<figure class=\"card", at + 1)) {
    ++cards;
  }
  return cards;
}

TEST(ContactSheet, ShowsEveryCardPerCategoryAndEveryThumbnailLoadsInABrowser) {
  ASSERT_TRUE(std::filesystem::exists(kChromium)) << "scripts/setup installs Debian's chromium";
  TempDir dir;
  ASSERT_EQ(run_process(TARNVALE_GEN_PATH, {"--out", (dir / "demo").string()}).status, 0);
  const ProcessResult survey = run_process(
      TARNVALE_PATH, {"survey", "--portal-dat", (dir / "demo" / "client_portal.dat").string(), "--cell-dat",
                      (dir / "demo" / "client_cell_1.dat").string(), "--out", (dir / "s").string()});
  ASSERT_EQ(survey.status, 0) << survey.err;

  // What the table says: cards per category (failed rows under "Failed"), and thumbnails.
  std::map<std::string, std::size_t> expected;
  std::size_t thumbnails = 0;
  const auto records = testing::read_csv(read_file(dir / "s" / "surfaces.csv"));
  for (std::size_t i = 1; i < records.size(); ++i) {
    const auto& r = records[i];
    ++expected[r[1].empty() ? "Failed" : r[1]];
    thumbnails += !r[1].empty() && r[5] != "0" && r[6] != "0";
  }

  const std::string page = "file://" + (dir / "s" / "index.html").string();
  const ProcessResult browser = dump_dom(page, dir / "profile");
  ASSERT_EQ(browser.status, 0) << browser.err;
  const std::string& dom = browser.out;

  // One section per category, the failed surfaces in one without a category.
  std::map<std::string, std::size_t> shown;
  static const std::regex section(R"re(<section id="section-\d+" data-category="([^"]*)" data-count="(\d+)"[^>]*>)re");
  for (std::sregex_iterator m(dom.begin(), dom.end(), section), end; m != end; ++m) {
    const std::size_t begin = static_cast<std::size_t>(m->position() + m->length());
    const std::size_t cards = cards_in(std::string_view(dom).substr(begin, dom.find("</section>", begin) - begin));
    const std::string category = (*m)[1].str().empty() ? "Failed" : (*m)[1].str();
    shown[category] = cards;
    EXPECT_EQ(std::to_string(cards), (*m)[2].str()) << category;
  }
  EXPECT_EQ(shown, expected);

  // Each card tells how much the world uses its surface.
  const auto column = [&](std::string_view name) {
    return static_cast<std::size_t>(std::ranges::find(records[0], name) - records[0].begin());
  };
  const std::size_t refs = column("refs"), landblocks = column("landblocks");
  ASSERT_LT(landblocks, records[0].size());
  for (std::size_t i = 1; i < records.size(); ++i) {
    const auto& r = records[i];
    const std::string use = r[refs] == "0" ? "not used"
                            : fmt::format("{} {} in {} {}", r[refs], r[refs] == "1" ? "ref" : "refs", r[landblocks],
                                          r[landblocks] == "1" ? "landblock" : "landblocks");
    const std::size_t card = dom.find(fmt::format(R"(data-did="{}")", r[0]));
    ASSERT_NE(card, std::string::npos) << r[0];
    EXPECT_NE(dom.substr(card, dom.find("</figure>", card) - card).find(fmt::format(R"(<div class="use">{}</div>)", use)),
              std::string::npos)
        << r[0] << ": " << use;
  }

  // The page's script counts the images that decoded; none may be missing.
  static const std::regex body(R"re(<body[^>]*data-thumbs-loaded="(\d+)"[^>]*data-thumbs-total="(\d+)")re");
  std::smatch counts;
  ASSERT_TRUE(std::regex_search(dom, counts, body)) << dom.substr(0, 2000);
  EXPECT_EQ(counts[1].str(), std::to_string(thumbnails));
  EXPECT_EQ(counts[2].str(), std::to_string(thumbnails));
  // A thumbnail that fails to load marks its card.
  EXPECT_FALSE(std::regex_search(dom, std::regex(R"re(class="card[^"]*no-thumb)re")));

  // The filter, given in the address: by category text in any case, and by a
  // piece of the DID. Cards the filter hides are not drawn.
  for (const std::string query : {"snow", "0x0800001"}) {
    const ProcessResult filtered = dump_dom(page + "#q=" + query, dir / "profile");
    ASSERT_EQ(filtered.status, 0) << filtered.err;
    std::size_t matching = 0;
    for (std::size_t i = 1; i < records.size(); ++i) {
      std::string category = records[i][1].empty() ? "failed" : records[i][1];
      std::ranges::transform(category, category.begin(), [](unsigned char c) { return std::tolower(c); });
      matching += category.find(query) != std::string::npos || records[i][0].find(query) != std::string::npos;
    }
    EXPECT_EQ(cards_in(filtered.out), matching) << query;
    EXPECT_GT(matching, 1u) << query;
    EXPECT_LT(matching, records.size() - 1) << query;
  }
}

}  // namespace
}  // namespace tarnvale
