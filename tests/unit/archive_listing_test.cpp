// tarnvale ls: how an archive is told to be a cell archive, the kinds it
// names, and the text and JSON Lines layouts.
#include <gtest/gtest.h>

#include "archive/archive_listing.hpp"
#include "tarnvale/workbench/archive/record_kind.hpp"

namespace tarnvale::workbench {
namespace {

// Only the identifier is set and every other entry field is 0, which is all that kind detection
// reads here.
DirectoryIndex directory(const std::vector<std::uint32_t>& ids) {
  std::vector<DatFileEntry> entries;
  for (std::uint32_t id : ids) entries.push_back({0, id, 0, 0, 0, 0});
  return DirectoryIndex(std::move(entries));
}

TEST(ArchiveKind, CellWhenItHoldsALandblockInfoRecord) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> ids;
    ArchiveKind expected;
  };
  // An archive counts as a cell archive only if some identifier has low half 0xFFFE. Terrain
  // records (0xFFFF) or cells alone leave it a portal archive, and so does an empty directory.
  const std::vector<Case> cases = {
      {"empty", {}, ArchiveKind::Portal},
      {"portal kinds", {0x01000001, 0x01000002, 0x02000001, 0x08000001}, ArchiveKind::Portal},
      {"terrain and info", {0x0100FFFF, 0x0100FFFE, 0x01000100, 0xA9B4FFFF}, ArchiveKind::Cell},
      {"info only, landblock 0x0000 and 0xFFFF", {0x0000FFFE, 0x00000001, 0xFFFFFFFE}, ArchiveKind::Cell},
      // Landblocks of cells alone, beside one with its info record, as
      // dungeons are in a client's cell archive.
      {"cells without info or terrain beside an info record", {0x01000100, 0x0200FFFE, 0x03000100, 0x03000101},
       ArchiveKind::Cell},
      {"terrain and cells but no info record", {0x0100FFFF, 0x02000100}, ArchiveKind::Portal},
  };
  for (const auto& c : cases) EXPECT_EQ(archive_kind(directory(c.ids)), c.expected) << c.what;
}

TEST(RecordKind, ByTopByteInAPortalArchiveByLowHalfInACellArchive) {
  struct Case {
    ArchiveKind archive;
    std::uint32_t id;
    std::string_view kind;
  };
  // In a portal archive the low half is ignored, so 0x0100FFFE is still a GfxObj, and top byte
  // 0x06 has no name. In a cell archive, low halves 0xFFFF and 0x0000 get no kind, and the others
  // listed here are EnvCell.
  const std::vector<Case> cases = {
      {ArchiveKind::Portal, 0x01000001, "GfxObj"},     {ArchiveKind::Portal, 0x02000010, "SetupModel"},
      {ArchiveKind::Portal, 0x08000ABC, "Surface"},    {ArchiveKind::Portal, 0x06000001, ""},
      {ArchiveKind::Portal, 0x0100FFFE, "GfxObj"},     {ArchiveKind::Cell, 0x0100FFFE, "LandblockInfo"},
      {ArchiveKind::Cell, 0x08000001, "EnvCell"},      {ArchiveKind::Cell, 0x0200FFFD, "EnvCell"},
      {ArchiveKind::Cell, 0x0100FFFF, ""},             {ArchiveKind::Cell, 0x01000000, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(record_kind(c.archive, c.id), c.kind) << std::hex << c.id;
}

const DirectoryIndex& sample_portal() {
  // Entries are given out of identifier order to show that the listing sorts them. A nonzero first
  // field is reported as compressed yes. The static index is built once and shared by both listing
  // tests.
  static const DirectoryIndex entries(std::vector<DatFileEntry>{
      {0x1, 0x08000002, 0x00012400, 123456, 0, 0},
      {0x0, 0x01000001, 0x00000400, 80, 0, 0},
      {0x0, 0x0E000003, 0x00FFFC00, 7, 0, 0},
  });
  return entries;
}

TEST(Listing, TextAlignsColumnsThenTotalsPerTopByte) {
  EXPECT_EQ(listing_text(sample_portal()),
            "id            size  compressed  offset      kind\n"
            "0x01000001      80  no          0x00000400  GfxObj\n"
            "0x08000002  123456  yes         0x00012400  Surface\n"
            "0x0E000003       7  no          0x00FFFC00  -\n"
            "\n"
            "top byte  entries   bytes\n"
            "0x01            1      80\n"
            "0x08            1  123456\n"
            "0x0E            1       7\n"
            "all             3  123543\n");
  EXPECT_EQ(listing_text(DirectoryIndex()),
            "id          size  compressed  offset      kind\n\ntop byte  entries  bytes\nall             0      0\n");
}

TEST(Listing, JsonLinesEntriesThenTotals) {
  // These are the same rows as JSON objects. Ids and offsets are hex strings, sizes are numbers,
  // an unnamed kind is null, and the totals use "all" as their top_byte.
  EXPECT_EQ(listing_jsonl(sample_portal()),
            R"({"id":"0x01000001","size":80,"compressed":false,"offset":"0x00000400","kind":"GfxObj"})" "\n"
            R"({"id":"0x08000002","size":123456,"compressed":true,"offset":"0x00012400","kind":"Surface"})" "\n"
            R"({"id":"0x0E000003","size":7,"compressed":false,"offset":"0x00FFFC00","kind":null})" "\n"
            R"({"top_byte":"0x01","entries":1,"bytes":80})" "\n"
            R"({"top_byte":"0x08","entries":1,"bytes":123456})" "\n"
            R"({"top_byte":"0x0E","entries":1,"bytes":7})" "\n"
            R"({"top_byte":"all","entries":3,"bytes":123543})" "\n");
}

}  // namespace
}  // namespace tarnvale::workbench
