/*
 * Tests DirectoryIndex, which is built from entries in visiting order and keeps one entry per id,
 * sorted ascending. Iteration and range() yield entries in id order, and find() returns a pointer
 * to the entry or nullptr. entry() and ids_of() only build entries and flatten results to ids.
 */
#include "tarnvale/dat/directory_index.hpp"

#include <gtest/gtest.h>

namespace tarnvale {
namespace {

DatFileEntry entry(std::uint32_t id, std::uint32_t offset) {
  DatFileEntry e;
  e.id = id;
  e.offset = offset;
  return e;
}

std::vector<std::uint32_t> ids_of(std::span<const DatFileEntry> entries) {
  std::vector<std::uint32_t> ids;
  for (const auto& e : entries) ids.push_back(e.id);
  return ids;
}

TEST(DirectoryIndex, LaterDuplicatesWinAndLookupsFindEveryId) {
  // Visiting order, with id 7 met three times and id 2 twice.
  const DirectoryIndex index({entry(7, 100), entry(2, 200), entry(9, 300), entry(7, 400), entry(2, 500),
                              entry(0xFFFFFFFF, 600), entry(0, 700), entry(7, 800)});
  // Eight entries with ids 7 three times and 2 twice leave five distinct ids.
  EXPECT_EQ(index.size(), 5u);
  EXPECT_EQ(ids_of({index.begin(), index.end()}), (std::vector<std::uint32_t>{0, 2, 7, 9, 0xFFFFFFFF}));
  for (const auto& [id, offset] : {std::pair{0u, 700u}, {2u, 500u}, {7u, 800u}, {9u, 300u}, {0xFFFFFFFFu, 600u}}) {
    ASSERT_NE(index.find(id), nullptr) << id;
    // Id 7 must map to 800, the last of 100, 400 and 800, showing that the later duplicate
    // replaces the earlier one.
    EXPECT_EQ(index.find(id)->offset, offset) << id;
  }
  // The missing ids sit between and beside stored ones, including just below the largest id.
  for (std::uint32_t missing : {1u, 3u, 8u, 10u, 0xFFFFFFFEu}) EXPECT_EQ(index.find(missing), nullptr) << missing;
  // A default-constructed index is empty and finds nothing, not even id 0.
  EXPECT_EQ(DirectoryIndex().find(0), nullptr);
}

TEST(DirectoryIndex, RangesIncludeBothEnds) {
  const DirectoryIndex index({entry(0xA9B40000, 1), entry(0xA9B40001, 2), entry(0xA9B40100, 3), entry(0xA9B4FFFD, 4),
                              entry(0xA9B4FFFE, 5), entry(0xA9B4FFFF, 6), entry(0xA9B50001, 7)});
  // Both bounds are stored ids and both are returned, while 0xA9B40000 and 0xA9B4FFFE just outside
  // them are left out.
  EXPECT_EQ(ids_of(index.range(0xA9B40001, 0xA9B4FFFD)),
            (std::vector<std::uint32_t>{0xA9B40001, 0xA9B40100, 0xA9B4FFFD}));
  EXPECT_EQ(ids_of(index.range(0xA9B40002, 0xA9B400FF)), std::vector<std::uint32_t>{});
  EXPECT_EQ(ids_of(index.range(0, 0xFFFFFFFF)).size(), 7u);
  // A low bound above the high bound gives an empty range rather than an error.
  EXPECT_TRUE(index.range(5, 4).empty());
}

}  // namespace
}  // namespace tarnvale
