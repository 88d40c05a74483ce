#include <gtest/gtest.h>

#include <random>

#include <fmt/format.h>

#include "archive_builder.hpp"
#include "byte_writer.hpp"
#include "lrs_compressor.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ArchiveBuilder;
using testing::ArchiveOptions;
using testing::BuiltArchive;
using testing::ByteWriter;
using testing::patch_u32;
using testing::TempDir;

// Distinct contents per id so a mixed-up chain cannot pass.
Bytes content_for(std::uint32_t id, std::size_t size) {
  Bytes b(size);
  std::mt19937 rng(id);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

std::expected<DatDatabase, DatError> open_image(const TempDir& dir, const Bytes& image) {
  const auto path = dir / "archive.dat";
  BuiltArchive a;
  a.bytes = image;
  a.write(path);
  return DatDatabase::open(path);
}

// An image with the header only (root 0, so nothing is read at open) and
// room after byte 400 for hand-made blocks.
Bytes bare_image(std::uint32_t block_size, std::size_t size = 400) {
  Bytes image(size, 0);
  patch_u32(image, 324, block_size);
  return image;
}

// A file read through a buffer that earlier reads have used: the bytes, or
// the failure's message.
std::expected<Bytes, std::string> via_buffer(const DatDatabase& db, std::uint32_t id, DatDatabase::FileBuffer& buffer) {
  auto bytes = db.get_file(id, buffer);
  if (!bytes) return std::unexpected(bytes.error().message());
  return Bytes(bytes->begin(), bytes->end());
}

struct Shape {
  std::size_t entries;
  std::uint32_t block_size;
  std::size_t per_node;
  bool scatter;
};

TEST(DatDatabase, OpensAndFetchesEveryEntryAcrossShapes) {
  const std::vector<Shape> shapes = {
      {0, 256, 61, false},   {1, 256, 61, false},  {61, 1024, 61, true}, {62, 1024, 61, false},
      {62, 16, 61, true},    {300, 64, 3, true},   {500, 2000, 1, false}, {20000, 1024, 61, true},
  };
  for (const auto& s : shapes) {
    ArchiveBuilder builder({s.block_size, s.per_node, s.scatter, 42});
    for (std::uint32_t i = 0; i < s.entries; ++i) {
      const std::uint32_t id = 0x06000000u + i * 7;
      builder.add(id, content_for(id, (i * 37) % 700), i % 5 == 0);
    }
    TempDir dir;
    builder.build().write(dir / "a.dat");
    auto db = DatDatabase::open(dir / "a.dat");
    ASSERT_TRUE(db) << db.error().message();
    EXPECT_EQ(db->entries().size(), s.entries);
    EXPECT_EQ(db->header().block_size, s.block_size);
    // One buffer for every file, so that a file smaller than the one before
    // shows any byte left over from it.
    DatDatabase::FileBuffer buffer;
    for (std::uint32_t i = 0; i < s.entries; ++i) {
      const std::uint32_t id = 0x06000000u + i * 7;
      auto data = db->get_file(id);
      ASSERT_TRUE(data) << data.error().message();
      ASSERT_EQ(*data, content_for(id, (i * 37) % 700)) << "entries " << s.entries << " id " << id;
      ASSERT_EQ(via_buffer(*db, id, buffer), *data) << "entries " << s.entries << " id " << id;
    }
  }
}

struct ShortHeader {
  std::size_t file_size;
  std::string field;
  std::string failure;
};

TEST(DatDatabase, ShortHeaderFailsAtTheFirstFieldThatDoesNotFit) {
  const std::vector<ShortHeader> cases = {
      {0, "magic", "failed to fill whole buffer"},
      {322, "magic", "failed to fill whole buffer"},
      {330, "file_size", "failed to fill whole buffer"},
      {379, "game_version", "failed to fill whole buffer"},
      {390, "version_string", "not enough bytes in reader"},
      {397, "version_minor", "failed to fill whole buffer"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto db = open_image(dir, Bytes(c.file_size, 0));
    ASSERT_FALSE(db) << c.file_size;
    const auto* bin = db.error().get_if<DatError::BinRead>();
    ASSERT_NE(bin, nullptr) << db.error().debug();
    EXPECT_EQ(bin->error.failure(), c.failure);
    ASSERT_EQ(bin->error.frames().size(), 1u);
    EXPECT_EQ(bin->error.frames()[0].message, "While parsing field '" + c.field + "' in DatHeader");
  }
}

TEST(DatDatabase, OperatingSystemFailureInTheHeaderKeepsTheFieldFrame) {
  // A directory opens read-only, but its first read fails in the operating
  // system: that is a failure of the field 'magic', not a bare I/O error.
  TempDir dir;
  auto db = DatDatabase::open(dir.path());
  ASSERT_FALSE(db);
  const auto* bin = db.error().get_if<DatError::BinRead>();
  ASSERT_NE(bin, nullptr) << db.error().debug();
  EXPECT_EQ(bin->error.kind(), ReadError::Kind::Io);
  EXPECT_EQ(bin->error.failure(), "Is a directory");
  ASSERT_EQ(bin->error.frames().size(), 1u);
  EXPECT_EQ(bin->error.frames()[0].message, "While parsing field 'magic' in DatHeader");
  EXPECT_FALSE(bin->error.rewind_failure());
}

TEST(DatDatabase, HeaderValuesAreNotValidated) {
  Bytes image = bare_image(0);  // block size 0, root 0
  patch_u32(image, 320, 0xDEADBEEF);
  patch_u32(image, 372, 0xFFFFFFFF);
  TempDir dir;
  auto db = open_image(dir, image);
  ASSERT_TRUE(db);
  EXPECT_EQ(db->header().magic, 0xDEADBEEFu);
  EXPECT_EQ(db->header().engine_version, 0xFFFFFFFFu);
  EXPECT_TRUE(db->entries().empty());
  EXPECT_EQ(db->get_file(0x1A).error().message(), "File ID 0000001A not found in provider");
}

TEST(DatDatabase, MissingFileIsAPathErrorNamingThePathAsGiven) {
  auto db = DatDatabase::open("no/such/dir/../client_portal.dat");
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().message(), "Failed to open file at no/such/dir/../client_portal.dat: No such file or directory");
  EXPECT_EQ(db.error().cause(), "No such file or directory");
}

TEST(DatDatabase, LongChainsReadTheSameWhetherLaidOutInOrderOrScattered) {
  // Files of several MiB, thousands of blocks each, stored plain and compressed.
  for (bool scatter : {false, true}) {
    ArchiveBuilder builder({1024, 61, scatter, 3});
    const Bytes big = content_for(7, (3u << 20) + 1234);
    const Bytes small = content_for(8, 5000);
    builder.add(0x06000001, big).add(0x06000002, small).add(0x06000003, big, true);
    TempDir dir;
    builder.build().write(dir / "archive.dat");
    auto db = DatDatabase::open(dir / "archive.dat");
    ASSERT_TRUE(db) << db.error().message();
    EXPECT_EQ(*db->get_file(0x06000001), big) << scatter;
    EXPECT_EQ(*db->get_file(0x06000002), small) << scatter;
    EXPECT_EQ(*db->get_file(0x06000003), big) << scatter;
    DatDatabase::FileBuffer buffer;
    for (std::uint32_t id : {0x06000001u, 0x06000002u, 0x06000003u, 0x06000002u}) {
      EXPECT_EQ(via_buffer(*db, id, buffer), *db->get_file(id)) << scatter << " " << id;
    }
  }
}

TEST(DatDatabase, BlockChains) {
  // Blocks of 16 bytes (12 payload) by hand from offset 400.
  Bytes image = bare_image(16, 400 + 16 * 4);
  auto block = [&](std::size_t k) { return static_cast<std::uint32_t>(400 + 16 * k); };
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t j = 0; j < 12; ++j) image[block(k) + 4 + j] = static_cast<std::uint8_t>(k * 16 + j);
  }
  patch_u32(image, block(0), block(2));  // 0 -> 2 -> 1 (last)
  patch_u32(image, block(2), block(1));
  patch_u32(image, block(3), 0xFFFFFF00);  // 3 -> far beyond the end of the file
  TempDir dir;
  auto db = open_image(dir, image);
  ASSERT_TRUE(db);

  auto expect_block_bytes = [&](const Bytes& got, std::initializer_list<std::pair<std::size_t, std::size_t>> runs) {
    Bytes want;
    for (auto [k, n] : runs) {
      for (std::size_t j = 0; j < n; ++j) want.push_back(static_cast<std::uint8_t>(k * 16 + j));
    }
    EXPECT_EQ(got, want);
  };
  expect_block_bytes(*db->read_file_data(block(0), 30), {{0, 12}, {2, 12}, {1, 6}});
  // Exhausted on a block with a nonzero pointer: the next block is not read.
  expect_block_bytes(*db->read_file_data(block(3), 12), {{3, 12}});
  // A last block supplies everything still missing, past its own payload.
  auto contiguous = db->read_file_data(block(1), 20);
  ASSERT_TRUE(contiguous);
  expect_block_bytes(Bytes(contiguous->begin(), contiguous->begin() + 12), {{1, 12}});
  // ...then the raw bytes that follow in the file: block 2's pointer (416) and payload.
  EXPECT_EQ(Bytes(contiguous->begin() + 12, contiguous->end()), (Bytes{0xA0, 0x01, 0, 0, 32, 33, 34, 35}));
  // Length 0 reads nothing, whatever the offset.
  EXPECT_EQ(db->read_file_data(0xFFFFFFF0, 0)->size(), 0u);
  // A chain that runs past the end of the file.
  auto past = db->read_file_data(block(3), 13);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message(), "IO error: failed to fill whole buffer");
  EXPECT_EQ(db->read_file_data(0xFFFFFF00, 4).error().message(), "IO error: failed to fill whole buffer");
}

TEST(DatDatabase, LengthBeyondTheFileFailsBeforeAllocating) {
  TempDir dir;
  auto db = open_image(dir, bare_image(1024, 2000));
  ASSERT_TRUE(db);
  auto huge = db->read_file_data(400, 0xFFFFFFFF);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message(), "IO error: failed to fill whole buffer");
}

TEST(DatDatabase, ChainThatNeverConsumesDataIsCorruption) {
  // block_size 4: no payload per block; a chain looping on itself would never end.
  Bytes image = bare_image(4, 408);
  patch_u32(image, 400, 400);
  TempDir dir;
  auto db = open_image(dir, image);
  ASSERT_TRUE(db) << "nothing reads a chain at open when the root is 0";
  auto data = db->read_file_data(400, 8);
  ASSERT_FALSE(data);
  ASSERT_NE(data.error().get_if<DatError::Corruption>(), nullptr) << data.error().debug();
  EXPECT_EQ(data.error().message(),
            "Corruption detected: block chain starting at offset 0x00000190 does not end within the file");
}

TEST(DatDatabase, BlockSizeBelowFourReadsEverythingFromTheFirstBlock) {
  Bytes image = bare_image(2, 420);
  patch_u32(image, 400, 404);  // nonzero pointer, but the wrapped capacity covers all
  for (std::size_t j = 0; j < 16; ++j) image[404 + j] = static_cast<std::uint8_t>(j + 1);
  TempDir dir;
  auto db = open_image(dir, image);
  ASSERT_TRUE(db);
  EXPECT_EQ(*db->read_file_data(400, 16), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST(DatDatabase, NodeWithMoreEntriesThanFitFails) {
  ArchiveBuilder builder({1024, 61, false, 1});
  builder.add(1, {1, 2, 3});
  BuiltArchive a = builder.build();
  a.patch_chain_u32(a.root_offset, 248, 62);
  TempDir dir;
  auto db = open_image(dir, a.bytes);
  ASSERT_FALSE(db);
  const auto* bin = db.error().get_if<DatError::BinRead>();
  ASSERT_NE(bin, nullptr) << db.error().debug();
  EXPECT_EQ(bin->error.failure(), "failed to fill whole buffer");
  ASSERT_EQ(bin->error.frames().size(), 1u);
  EXPECT_EQ(bin->error.frames()[0].message, "While parsing field 'bit_flags' in DatFileEntry");
}

TEST(DatDatabase, LaterDuplicateInPreOrderWins) {
  ArchiveBuilder builder({256, 2, true, 3});  // two entries a node: the duplicates land in different nodes
  builder.add(7, {0xA});
  for (std::uint32_t id = 100; id < 120; ++id) builder.add(id, {1});
  builder.add(7, {0xB});
  BuiltArchive a = builder.build();
  ASSERT_GT(a.node_offsets.size(), 3u);
  TempDir dir;
  auto db = open_image(dir, a.bytes);
  ASSERT_TRUE(db);
  EXPECT_EQ(*db->get_file(7), Bytes{0xB});
  EXPECT_EQ(db->entries().size(), 21u);
}

TEST(DatDatabase, LeafIgnoresItsLaterBranches) {
  ArchiveBuilder builder;
  builder.add(5, {9});
  BuiltArchive a = builder.build();
  a.patch_chain_u32(a.root_offset, 4, 0xFFFFFF00);  // branch 1 of a node whose branch 0 is 0
  TempDir dir;
  auto db = open_image(dir, a.bytes);
  ASSERT_TRUE(db) << db.error().message();
  EXPECT_EQ(*db->get_file(5), Bytes{9});
}

TEST(DatDatabase, BranchesBeyondCountPlusOneAreNotVisited) {
  ArchiveBuilder builder({256, 1, false, 1});  // one entry a node, two children each
  for (std::uint32_t id = 1; id <= 3; ++id) builder.add(id, {static_cast<std::uint8_t>(id)});
  BuiltArchive a = builder.build();
  a.patch_chain_u32(a.root_offset, 8, 0xFFFFFF00);  // branch 2 with count 1: never visited
  TempDir dir;
  auto db = open_image(dir, a.bytes);
  ASSERT_TRUE(db) << db.error().message();
  EXPECT_EQ(db->entries().size(), 3u);
}

TEST(DatDatabase, DirectoryCycleIsCorruptionNotEndlessRecursion) {
  ArchiveBuilder builder({256, 1, false, 1});
  for (std::uint32_t id = 1; id <= 7; ++id) builder.add(id, {1});
  BuiltArchive a = builder.build();
  // The last node (a leaf) gets the root as its first child.
  a.patch_chain_u32(a.node_offsets.back(), 0, a.root_offset);
  TempDir dir;
  auto db = open_image(dir, a.bytes);
  ASSERT_FALSE(db);
  ASSERT_NE(db.error().get_if<DatError::Corruption>(), nullptr) << db.error().debug();
  EXPECT_NE(db.error().message().find(fmt::format("0x{:08X}", a.root_offset)), std::string::npos);
}

TEST(DatDatabase, DirectoryNodePastTheEndFailsWithIo) {
  ArchiveBuilder builder;
  builder.add(1, {1});
  BuiltArchive a = builder.build();
  a.bytes.resize(a.root_offset + 100);
  TempDir dir;
  auto db = open_image(dir, a.bytes);
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().message(), "IO error: failed to fill whole buffer");
}

TEST(DatDatabase, GetFileDecompressesOnlyFlaggedEntries) {
  Bytes plain = content_for(3, 300);
  plain.insert(plain.end(), plain.begin(), plain.end());  // repeats: compressible
  const Bytes looks_packed = testing::compress_lrs(Bytes(64, 0x41));
  ArchiveBuilder builder({128, 61, true, 9});
  builder.add(1, plain, true).add(2, looks_packed, false).add(3, {}, false);
  BuiltArchive a = builder.build();
  TempDir dir;
  auto db = open_image(dir, a.bytes);
  ASSERT_TRUE(db);
  const DatFileEntry& packed_entry = *db->entries().find(1);
  EXPECT_TRUE(packed_entry.compressed());
  EXPECT_LT(packed_entry.size, plain.size());
  EXPECT_EQ(*db->get_file(1), plain);
  EXPECT_EQ(*db->get_file(2), looks_packed);
  EXPECT_EQ(db->get_file(3)->size(), 0u);
  DatDatabase::FileBuffer buffer;
  for (std::uint32_t id : {1u, 2u, 3u, 1u}) EXPECT_EQ(via_buffer(*db, id, buffer), *db->get_file(id)) << id;
}

TEST(DatDatabase, EmptyEntryNeedsNoDiskAccessAndHugeEntryDoesNotAllocate) {
  ArchiveBuilder builder({256, 61, false, 1});
  builder.add(1, {}).add(2, {1, 2, 3});
  BuiltArchive a = builder.build();
  // Entry records start at node offset 252; offset is field 2, size field 3.
  a.patch_chain_u32(a.root_offset, 252 + 8, 0xFFFFFFF0);       // entry 1: invalid offset, size 0
  a.patch_chain_u32(a.root_offset, 252 + 24 + 12, 0xFFFFFFFF);  // entry 2: size 4 GiB - 1
  TempDir dir;
  auto db = open_image(dir, a.bytes);
  ASSERT_TRUE(db);
  EXPECT_EQ(db->get_file(1)->size(), 0u);
  EXPECT_EQ(db->get_file(2).error().message(), "IO error: failed to fill whole buffer");
  // Through a buffer: the same failures, and nothing of a file read before.
  DatDatabase::FileBuffer buffer;
  buffer.bytes = {7, 7, 7};
  EXPECT_EQ(via_buffer(*db, 1, buffer), Bytes{});
  EXPECT_EQ(via_buffer(*db, 2, buffer), std::unexpected("IO error: failed to fill whole buffer"));
  EXPECT_EQ(via_buffer(*db, 3, buffer), std::unexpected("File ID 00000003 not found in provider"));
}

}  // namespace
}  // namespace tarnvale
