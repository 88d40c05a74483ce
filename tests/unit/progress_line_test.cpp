#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

#include "tarnvale/workbench/runtime/parallel_for.hpp"
#include "tarnvale/workbench/runtime/progress_line.hpp"

namespace tarnvale::workbench {
namespace {

TEST(ProgressLine, DrawsOnATerminalAndErasesItselfAtTheEnd) {
  std::ostringstream err;
  {
    ProgressLine progress(err, true, "surfaces", 3);
    for (int i = 0; i < 3; ++i) progress.advance();
  }
  const std::string text = err.str();
  // The first item and the last are always drawn; between them at most ten
  // a second. Within the first second there is no rate to tell yet.
  EXPECT_TRUE(text.starts_with("\r1/3 surfaces\x1b[K")) << text;
  EXPECT_NE(text.find("\r3/3 surfaces\x1b[K"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\r\x1b[K")) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(ProgressLine, TellsRateAndTimeLeftOnceASecondHasPassed) {
  std::ostringstream err;
  ProgressLine progress(err, true, "landblocks", 4);
  progress.advance();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  progress.advance();
  const std::string text = err.str();
  // Two in a little over a second (how much over depends on the machine's load).
  EXPECT_TRUE(std::regex_search(text, std::regex("\r2/4 landblocks, [12]/s, [1-9]s left\x1b\\[K$"))) << text;
}

TEST(ProgressLine, WritesNothingWhenNotOnATerminal) {
  std::ostringstream err;
  {
    ProgressLine progress(err, false, "landblocks", 100);
    parallel_for(100, 2, [&](unsigned, std::size_t) { progress.advance(); });
  }
  EXPECT_EQ(err.str(), "");
}

TEST(ParallelFor, EveryIndexOnceOnAnyNumberOfWorkers) {
  for (unsigned jobs : {1u, 2u, 7u}) {
    std::vector<int> seen(1000, 0);
    parallel_for(seen.size(), jobs, [&](unsigned worker, std::size_t i) {
      ASSERT_LT(worker, jobs);
      ++seen[i];
    });
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1000) << jobs;
  }
  EXPECT_THROW(parallel_for(10, 2, [](unsigned, std::size_t i) { if (i == 3) throw std::runtime_error("x"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace tarnvale::workbench
