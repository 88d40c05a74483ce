// Interrupts: the handler records the first signal and leaves a second one
// to end the process; workers stop taking items once it is recorded; the
// world count returns without results and its progress line is cleared.
// (The runs of the program under a signal are in the end-to-end tests.)
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sstream>
#include <streambuf>
#include <thread>

#include "tarnvale/workbench/runtime/interrupt.hpp"
#include "tarnvale/workbench/runtime/parallel_for.hpp"
#include "temp_dir.hpp"
#include "use_world.hpp"
#include "tarnvale/workbench/world/world_uses.hpp"

namespace tarnvale::workbench {
namespace {

struct ClearInterrupt {
  ~ClearInterrupt() { clear_interrupt(); }
};

TEST(Interrupt, TheFirstSignalIsRecordedAndASecondMeetsTheDefaultAction) {
  const ClearInterrupt clear;
  install_interrupt_handlers();
  ASSERT_EQ(interrupt_signal(), 0);
  std::raise(SIGTERM);
  EXPECT_EQ(interrupt_signal(), SIGTERM);
  std::raise(SIGINT);
  EXPECT_EQ(interrupt_signal(), SIGTERM);
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
  }
}

TEST(Interrupt, WorkersTakeNoNewItemOnceItIsRecorded) {
  constexpr std::size_t kInterruptedAt = 20;
  for (unsigned jobs : {1u, 2u, 4u}) {
    const ClearInterrupt clear;
    std::atomic<std::size_t> done{0};
    parallel_for(1000, jobs, [&](unsigned, std::size_t i) {
      if (i == kInterruptedAt) request_interrupt(SIGINT);
      // A later item begun before the interrupt runs on until it comes, so
      // that every worker is surely busy when it does.
      if (i > kInterruptedAt) {
        while (!interrupted()) std::this_thread::yield();
      }
      ++done;
    });
    // Every item up to the interrupted one, and at most the one each other
    // worker had begun.
    EXPECT_GE(done, kInterruptedAt + 1) << jobs;
    EXPECT_LE(done, kInterruptedAt + jobs) << jobs;
  }
}

// A stream that records an interrupt when the progress line is first drawn,
// which is when the first landblock is done.
class InterruptOnFirstWrite : public std::stringbuf {
 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    request_interrupt(SIGINT);
    return std::stringbuf::xsputn(s, n);
  }
  int_type overflow(int_type c) override {
    request_interrupt(SIGINT);
    return std::stringbuf::overflow(c);
  }
};

TEST(Interrupt, TheWorldCountStopsAndItsProgressLineIsCleared) {
  testing::TempDir dir;
  testing::use_world::write(dir.path());
  const auto portal = DatDatabase::open(dir / "client_portal.dat");
  const auto cell = DatDatabase::open(dir / "client_cell_1.dat");
  ASSERT_TRUE(portal && cell);
  const std::vector<std::uint16_t> landblocks = world_landblocks(*cell);
  for (unsigned jobs : {1u, 2u}) {
    const ClearInterrupt clear;
    InterruptOnFirstWrite buffer;
    std::ostream err(&buffer);
    {
      ProgressLine progress(err, true, "landblocks", landblocks.size());
      const auto world = count_world_uses(*portal, *cell, landblocks, jobs, progress);
      ASSERT_FALSE(world) << jobs;
      EXPECT_EQ(world.error().one_line(), "interrupted");
    }
    const std::string text = buffer.str();
    EXPECT_TRUE(text.starts_with("\r1/6 landblocks")) << text;
    EXPECT_TRUE(text.ends_with("\r\x1b[K")) << text;
  }
}

}  // namespace
}  // namespace tarnvale::workbench
