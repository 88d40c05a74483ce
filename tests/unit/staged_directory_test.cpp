// A directory written under a hidden name and put in place whole.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "file_text.hpp"
#include "tarnvale/workbench/output/staged_directory.hpp"
#include "temp_dir.hpp"

namespace tarnvale::workbench {
namespace {

// Collects only direct entries. std::filesystem::directory_iterator throws when dir does not
// exist, so each call also requires the directory to be present.
std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// The temporary ofstream closes at the end of the statement, so the text is on disk before the
// next line.
void put(const std::filesystem::path& path, const char* text) { std::ofstream(path) << text; }

// A view over the string's own bytes, with no copy: it stays valid only as long as text's storage
// does, which string literals guarantee here.
std::span<const unsigned char> bytes_of(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(StagedDirectory, TakesTheFinalNameWholeOnlyOnCommit) {
  testing::TempDir dir;
  const auto final_path = dir / "thumbs";
  // The first pass starts with no final directory, the second with one holding old.png. remove_all
  // clears what the previous pass committed.
  for (const bool earlier : {false, true}) {
    std::filesystem::remove_all(final_path);
    if (earlier) {
      std::filesystem::create_directory(final_path);
      put(final_path / "old.png", "earlier");
    }
    auto staged = StagedDirectory::create(final_path);
    ASSERT_TRUE(staged);
    ASSERT_TRUE(staged->write("new.png", bytes_of("new")));
    // Until the commit the final directory is as it was, new file unseen.
    EXPECT_EQ(names_in(final_path), earlier ? std::set<std::string>{"old.png"} : std::set<std::string>{});
    ASSERT_TRUE(staged->commit());
    // old.png is gone after the commit: the staged directory replaces the earlier one whole rather
    // than merging into it.
    EXPECT_EQ(names_in(final_path), std::set<std::string>{"new.png"}) << earlier;
    // The committed file keeps the bytes handed to write.
    EXPECT_EQ(testing::read_file(final_path / "new.png"), "new");
    // Nothing hidden is left beside it.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"thumbs"}) << earlier;
  }
}

// The staged object is destroyed at the end of the inner block without a commit. Afterwards the
// parent must still hold only thumbs, with its original file and contents.
TEST(StagedDirectory, WithoutCommitLeavesTheEarlierDirectoryAndNothingElse) {
  testing::TempDir dir;
  const auto final_path = dir / "thumbs";
  std::filesystem::create_directory(final_path);
  put(final_path / "old.png", "earlier");
  {
    auto staged = StagedDirectory::create(final_path);
    ASSERT_TRUE(staged);
    ASSERT_TRUE(staged->write("new.png", bytes_of("new")));
  }
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"thumbs"});
  EXPECT_EQ(names_in(final_path), std::set<std::string>{"old.png"});
  EXPECT_EQ(testing::read_file(final_path / "old.png"), "earlier");
}

TEST(StagedDirectory, FailuresNameTheFinalPaths) {
  testing::TempDir dir;
  // A file where the directory should be.
  put(dir / "thumbs", "a file");
  const auto blocked = StagedDirectory::create(dir / "thumbs");
  ASSERT_FALSE(blocked);
  // When a regular file occupies the final name, create fails with a first message naming that
  // final path.
  EXPECT_EQ(blocked.error().messages().front(), "create directory " + (dir / "thumbs").string());

  auto staged = StagedDirectory::create(dir / "pictures");
  ASSERT_TRUE(staged);
  ASSERT_TRUE(staged->write("a.png", bytes_of("1")));
  // Writing a name already written fails rather than overwriting. The messages are the final path,
  // not the staging path, followed by the system's text for an existing file.
  const auto twice = staged->write("a.png", bytes_of("2"));
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().messages(),
            (std::vector<std::string>{"create " + (dir / "pictures" / "a.png").string(), "File exists"}));
}

}  // namespace
}  // namespace tarnvale::workbench
