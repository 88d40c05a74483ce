// Writing the workbench's files: a new file takes its final name only when
// complete, a failed or interrupted write leaves the earlier file and no
// temporary, and targets that are not regular files are written in place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>

#include "file_text.hpp"
#include "tarnvale/workbench/runtime/interrupt.hpp"
#include "tarnvale/workbench/output/output_file.hpp"
#include "temp_dir.hpp"

namespace tarnvale::workbench {
namespace {

using testing::read_file;
using testing::TempDir;

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

// Regular files larger than `bytes` cannot be written while it lives: a
// write past the limit fails with EFBIG (the signal it would also raise is
// ignored), as it would on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST(WriteFile, ReplacesTheEarlierFileAndLeavesNothingElse) {
  TempDir dir;
  ASSERT_TRUE(write_file(dir / "table.csv", std::string_view("old\n")));
  ASSERT_TRUE(write_file(dir / "table.csv", std::string_view("new, longer\n")));
  EXPECT_EQ(read_file(dir / "table.csv"), "new, longer\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"table.csv"});
}

TEST(WriteFile, AFailedOrInterruptedWriteKeepsTheEarlierFileAndNoTemporary) {
  TempDir dir;
  const std::string earlier(100, 'e');
  const std::string larger(64 * 1024, 'n');
  struct Case {
    const char* what;
    std::function<tools::RunResult<void>()> write;
    std::string error;  // the message chain on one line
  };
  const auto path = dir / "table.csv";
  const std::vector<Case> cases = {
      {"file too large",
       [&] {
         const FileSizeLimit limit(4096);
         return write_file(path, larger);
       },
       "write " + path.string() + ": File too large"},
      {"interrupted",
       [&] {
         request_interrupt(SIGTERM);
         auto result = write_file(path, larger);
         clear_interrupt();
         return result;
       },
       "interrupted"},
      {"directory gone",
       [&] { return write_file(dir / "missing" / "table.csv", larger); },
       "create " + (dir / "missing" / "table.csv").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(write_file(path, earlier));
    const auto result = c.write();
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().one_line(), c.error) << c.what;
    EXPECT_EQ(read_file(path), earlier) << c.what;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"table.csv"}) << c.what;
  }
}

TEST(WriteFile, WritesThroughALinkAndIntoSpecialFilesInPlace) {
  TempDir dir;
  ASSERT_TRUE(write_file(dir / "real.csv", std::string_view("old\n")));
  std::filesystem::create_symlink("real.csv", dir / "link.csv");
  ASSERT_TRUE(write_file(dir / "link.csv", std::string_view("new\n")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.csv"));
  EXPECT_EQ(read_file(dir / "real.csv"), "new\n");

  // A pipe (or a device) is written, not replaced by a file of the same
  // name, which renaming over it would do.
  const auto fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(write_file(fifo, std::string_view("through the pipe\n")));
  char buffer[64] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 17);
  ::close(reader);
  EXPECT_EQ(std::string(buffer), "through the pipe\n");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));

  const auto written = write_file(dir.path(), std::string_view("x"));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().one_line(), "create " + dir.path().string() + ": Is a directory");
}

}  // namespace
}  // namespace tarnvale::workbench
