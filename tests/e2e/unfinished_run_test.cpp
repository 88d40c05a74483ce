// Runs that do not finish: a write the system refuses, an interrupt in the
// middle of the work. Each must leave the earlier results whole and no
// temporary file behind, and say so in its exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <regex>

#include "file_text.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using testing::ProcessResult;
using testing::run_process;
using testing::TempDir;

// Every file under a directory (hidden ones included) with its bytes; a
// pipe as "fifo".
std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = std::filesystem::relative(entry.path(), dir).string();
    if (entry.is_fifo()) files[name] = "fifo";
    if (entry.is_regular_file()) files[name] = testing::read_file(entry.path());
  }
  return files;
}

// The tool with every regular file it writes limited to 1 KiB (512 bytes
// where the shell counts blocks of 512): a longer write fails with EFBIG, as
// on a full disk. The signal that would also come is ignored, as the shell
// leaves it to the program.
ProcessResult run_with_file_size_limit(const std::vector<std::string>& args) {
  std::vector<std::string> sh = {"-c", "trap '' XFSZ; ulimit -f 1 && exec \"$0\" \"$@\"", TARNVALE_PATH};
  sh.insert(sh.end(), args.begin(), args.end());
  return run_process("/bin/sh", sh);
}

struct Generated {
  TempDir dir;
  std::string portal = (dir / "client_portal.dat").string();
  std::string cell = (dir / "client_cell_1.dat").string();
  Generated() { EXPECT_EQ(run_process(TARNVALE_GEN_PATH, {"--out", dir.path().string()}).status, 0); }
};

TEST(FailedWrite, NamesTheFileAndLeavesTheEarlierResultsWhole) {
  const Generated g;
  const std::string out = (g.dir / "out").string();
  const std::vector<std::vector<std::string>> runs = {
      {"survey", "--portal-dat", g.portal, "--out", out, "--jobs", "1"},
      {"survey", "--portal-dat", g.portal, "--out", out, "--no-thumbnails"},
      {"survey", "--portal-dat", g.portal, "--cell-dat", g.cell, "--out", out},
      {"uses", "--portal-dat", g.portal, "--cell-dat", g.cell, "--out", out},
      {"show", "--did", "0x08000001", "--portal-dat", g.portal, "--png", out + "/0x08000001.png"},
  };
  static const std::regex failure("Error: write (.+)\n\nCaused by:\n    File too large\n$");
  for (const auto& args : runs) {
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    ASSERT_EQ(run_process(TARNVALE_PATH, args).status, 0) << args[0];
    const auto earlier = snapshot(out);

    const ProcessResult r = run_with_file_size_limit(args);
    EXPECT_EQ(r.status, 1) << ::testing::PrintToString(args);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, failure)) << r.err;
    EXPECT_TRUE(earlier.contains(std::filesystem::relative(m[1].str(), out).string())) << m[1];
    EXPECT_EQ(snapshot(out), earlier) << ::testing::PrintToString(args);
  }
}

// A pipe in place of one of the outputs, its buffer shrunk below the size of
// what goes in, holds the run in the middle of writing it until the test
// reads: the signal comes while the run is surely under way. A pipe is
// written in place, since it cannot be replaced; the files after it are
// the ones that must stay as they were.
class HeldPipe {
 public:
  explicit HeldPipe(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::fcntl(fd_, F_SETPIPE_SZ, 4096), 4096);
  }
  ~HeldPipe() { ::close(fd_); }
  HeldPipe(const HeldPipe&) = delete;
  HeldPipe& operator=(const HeldPipe&) = delete;

  // Waits for the first bytes: the writer is then at it, and held.
  void wait_for_writer() { read_some(); }
  // Reads to the end: the writer has finished and closed it.
  void drain() {
    while (read_some() > 0) {
    }
  }

 private:
  ssize_t read_some() {
    char buffer[65536];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, -1);
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      // Nothing yet, or the writer not yet there (a pipe without a writer
      // reads as its end before the first one opens it).
      if ((n < 0 && errno == EAGAIN) || (n == 0 && !opened_)) {
        ::usleep(1000);
        continue;
      }
      opened_ = true;
      return n;
    }
  }

  int fd_ = -1;
  bool opened_ = false;
};

// Gives the earlier run's files contents a new run cannot write, so that a
// file replaced by the interrupted run shows.
void mark_as_earlier(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  for (const std::string& name : names) std::ofstream(dir / name) << "earlier " << name << "\n";
}

struct Interrupt {
  int signal;
  int status;
};

void PrintTo(const Interrupt& interrupt, std::ostream* os) { *os << (interrupt.signal == SIGINT ? "SIGINT" : "SIGTERM"); }

class InterruptedRun : public ::testing::TestWithParam<Interrupt> {};

TEST_P(InterruptedRun, SurveyStopsAtOnceAndLeavesTheEarlierResults) {
  const Generated g;
  const auto out = g.dir / "out";
  for (const char* jobs : {"1", "2"}) {
    const std::vector<std::string> args = {"survey", "--portal-dat", g.portal, "--out", out.string(), "--jobs", jobs};
    std::filesystem::remove_all(out);
    ASSERT_EQ(run_process(TARNVALE_PATH, args).status, 0);
    ASSERT_GT(std::filesystem::file_size(out / "thumbs" / "0x08000001.png"), 8192u);
    // The earlier thumbnails, the table and sheet marked, and the pipe
    // where the table goes: the run is held there with every thumbnail
    // written but not yet in place.
    for (const auto& thumbnail : std::filesystem::directory_iterator(out / "thumbs")) {
      mark_as_earlier(out / "thumbs", {thumbnail.path().filename().string()});
    }
    mark_as_earlier(out, {"surfaces.jsonl", "index.html"});
    HeldPipe pipe(out / "surfaces.csv");
    const auto earlier = snapshot(out);

    testing::BackgroundProcess run(TARNVALE_PATH, args, g.dir / "stdout", g.dir / "stderr");
    pipe.wait_for_writer();
    run.signal(GetParam().signal);
    pipe.drain();
    EXPECT_EQ(run.wait(), GetParam().status) << jobs << testing::read_file(g.dir / "stderr");
    EXPECT_EQ(testing::read_file(g.dir / "stdout"), "") << jobs;
    EXPECT_EQ(testing::read_file(g.dir / "stderr"), "Loading portal dat: " + g.portal + "\n") << jobs;
    // Every earlier thumbnail as it was, and nothing of the run left behind.
    EXPECT_EQ(snapshot(out), earlier) << jobs;
  }
}

TEST_P(InterruptedRun, UsesDropsTheTableItHadNotFinished) {
  const Generated g;
  const auto out = g.dir / "out";
  const std::vector<std::string> args = {"uses", "--portal-dat", g.portal, "--cell-dat", g.cell, "--out", out.string()};
  ASSERT_EQ(run_process(TARNVALE_PATH, args).status, 0);
  ASSERT_GT(std::filesystem::file_size(out / "by_landblock.csv"), 8192u);
  // by_landblock.csv is written first; by_surface.csv must stay as it was.
  mark_as_earlier(out, {"by_surface.csv"});
  HeldPipe pipe(out / "by_landblock.csv");
  const auto earlier = snapshot(out);

  testing::BackgroundProcess run(TARNVALE_PATH, args, g.dir / "stdout", g.dir / "stderr");
  pipe.wait_for_writer();
  run.signal(GetParam().signal);
  pipe.drain();
  EXPECT_EQ(run.wait(), GetParam().status) << testing::read_file(g.dir / "stderr");
  EXPECT_EQ(testing::read_file(g.dir / "stdout"), "");
  EXPECT_EQ(testing::read_file(g.dir / "stderr"),
            "Loading portal dat: " + g.portal + "\nLoading cell dat: " + g.cell + "\n");
  EXPECT_EQ(snapshot(out), earlier);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRun,
                         ::testing::Values(Interrupt{SIGINT, 130}, Interrupt{SIGTERM, 143}),
                         [](const auto& run) { return run.param.signal == SIGINT ? "SIGINT" : "SIGTERM"; });

}  // namespace
}  // namespace tarnvale
