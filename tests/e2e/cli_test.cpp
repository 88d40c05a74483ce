/*
 * Runs the surface-dump binary with argument lists and checks its exit status, stdout and stderr.
 * Help goes to stdout with status 0, usage errors to stderr with status 2, and hex values that do
 * not parse fail with status 1, all before the "Loading portal dat" line printed ahead of any
 * archive read. A portal that is missing or is a directory fails after that line, with the
 * reader's error printed as a chain.
 */
#include <gtest/gtest.h>

#include "run_process.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using testing::run_process;

// Each text need only appear somewhere in the help; order and layout are not checked.
TEST(Cli, HelpGoesToStdoutWithStatusZero) {
  const auto r = run_process(SURFACE_DUMP_PATH, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  for (const char* text :
       {"--did", "DID", "Surface DID (hex). Required", "--portal-dat", "PORTAL_DAT", "Path to portal DAT",
        "/home/tessaly/base_dats/client_portal.dat", "--cell-dat", "CELL_DAT",
        "Path to cell DAT (only needed when `--sample-uses` is set)", "/home/tessaly/base_dats/client_cell_1.dat",
        "--landblock", "LANDBLOCK", "0xA9B4", "Defaults to Brenholm LB 0xA9B4", "--sample-uses",
        "Count polygon-references for this surface across the named landblock. Off by default (only does the local DID dump)",
        "--preview", "PREVIEW", "dump_<did>.ppm", "--no-preview", "Skip writing the preview file entirely"}) {
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

// Syntax faults exit 2; the absence of the loading line shows they are caught before any archive
// is opened.
TEST(Cli, UsageErrorsGoToStderrWithStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},                                  // missing --did
      {"--did", "1", "--bogus"},           // unknown option
      {"--did"},                           // option without its value
      {"--did", "1", "--landblock"},       // option without its value, later
      {"-d", "1"},                         // no one-letter forms
      {"--did", "1", "extra"},             // stray positional
      {"--did", "\xff\xfe"},               // not UTF-8
      {"--did", "1", "--landblock=\xc3"},  // truncated UTF-8 after "="
  };
  for (const auto& args : cases) {
    const auto r = run_process(SURFACE_DUMP_PATH, args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "") << ::testing::PrintToString(args);
    EXPECT_NE(r.err, "") << ::testing::PrintToString(args);
    EXPECT_EQ(r.err.find("Loading portal dat"), std::string::npos);
  }
}

// The arguments of one run and the text expected after "Caused by:".
struct HexCase {
  std::vector<std::string> args;
  std::string cause;
};

// Well-formed options whose hex values do not parse exit 1, not 2. The --landblock case has a
// valid --did, so that value too is parsed before loading; "0x" leaves an empty string once its
// prefix is taken off, and "0X0x1F" loses only one prefix.
TEST(Cli, BadHexFailsBeforeThePortalIsNamed) {
  const std::vector<HexCase> cases = {
      {{"--did", "0x"}, "cannot parse integer from empty string"},
      {{"--did", ""}, "cannot parse integer from empty string"},
      {{"--did", "123456789"}, "number too large to fit in target type"},
      {{"--did=-5"}, "invalid digit found in string"},
      {{"--did", "+"}, "invalid digit found in string"},
      {{"--did", "0X0x1F"}, "invalid digit found in string"},
      {{"--did", "12a", "--landblock", "zz"}, "invalid digit found in string"},
  };
  for (const auto& c : cases) {
    const auto r = run_process(SURFACE_DUMP_PATH, c.args);
    EXPECT_EQ(r.status, 1) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: parse hex\n\nCaused by:\n    " + c.cause + "\n") << ::testing::PrintToString(c.args);
  }
}

TEST(Cli, MissingPortalFailsAfterNamingIt) {
  testing::TempDir dir;
  const std::string path = (dir / "nope.dat").string();
  // 0X12a is accepted with an upper-case prefix, so the run goes on to open the portal.
  const auto r = run_process(SURFACE_DUMP_PATH, {"--did", "0X12a", "--portal-dat", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Loading portal dat: " + path + "\nError: Failed to open file at " + path +
                       ": No such file or directory\n\nCaused by:\n    No such file or directory\n");
}

TEST(Cli, PortalThatIsADirectoryFailsAtTheHeaderFieldMagic) {
  testing::TempDir dir;
  const std::string path = dir.path().string();
  const auto r = run_process(SURFACE_DUMP_PATH, {"--did", "0x08000001", "--portal-dat", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The reader error is shown as its backtrace block, once in the message and once as the cause.
  const std::string entry = " 0: Error: Is a directory\n        While parsing field 'magic' in DatHeader\n";
  EXPECT_TRUE(r.err.starts_with("Loading portal dat: " + path + "\nError: Binary read error: \n")) << r.err;
  const std::size_t first = r.err.find(entry);
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\nCaused by:\n", first), std::string::npos) << r.err;
  // Searches past the end of the first block for that block's first line indented by four spaces:
  // the same error printed again as the cause.
  EXPECT_NE(r.err.find("    " + entry.substr(0, entry.find('\n')), first + entry.size()), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tarnvale
