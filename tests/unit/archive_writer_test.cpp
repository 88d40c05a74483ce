// The streaming ArchiveWriter against the in-memory ArchiveBuilder: the same
// files and options give the same bytes, across chain lengths at block
// boundaries, trees of one to three levels, compressed entries, repeated
// identifiers and scattered blocks; and it leaves no file behind that is
// not a finished archive.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "archive_builder.hpp"
#include "archive_writer.hpp"
#include "temp_dir.hpp"

namespace tarnvale::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Noise, or for files to compress a short pattern repeated with noise in it.
std::vector<std::uint8_t> content(std::size_t size, std::uint32_t seed, bool repetitive) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = repetitive && random() % 8 != 0 ? static_cast<std::uint8_t>(i % 13) : static_cast<std::uint8_t>(random());
  }
  return bytes;
}

struct FileSpec {
  std::uint32_t id;
  std::size_t size;
  bool compress;
};

struct Case {
  const char* name;
  ArchiveOptions options;
  std::vector<FileSpec> files;
};

// count files of sizes that go round the block payload (capacity bytes)
// just below, at and just above one and two blocks, and zero.
std::vector<FileSpec> around_blocks(std::size_t count, std::size_t capacity, bool with_compressed) {
  const std::size_t sizes[] = {0, 1, capacity - 1, capacity, capacity + 1, 2 * capacity, 2 * capacity + 1, 5000};
  std::vector<FileSpec> files;
  for (std::size_t i = 0; i < count; ++i) {
    files.push_back({0x06000000u + static_cast<std::uint32_t>(i) * 3, sizes[i % std::size(sizes)],
                     with_compressed && i % 3 == 0});
  }
  return files;
}

std::vector<Case> cases() {
  return {
      {"no files", {}, {}},
      {"one empty file", {}, {{0x01000001, 0, false}}},
      {"a root node only", {.block_size = 256}, around_blocks(40, 252, false)},
      {"two levels", {.block_size = 256}, around_blocks(200, 252, true)},
      {"three levels of small nodes", {.block_size = 128, .entries_per_node = 3}, around_blocks(90, 124, true)},
      {"scattered", {.block_size = 256, .scatter_blocks = true, .seed = 7}, around_blocks(150, 252, true)},
      {"scattered large blocks",
       {.block_size = 1024, .entries_per_node = 61, .scatter_blocks = true, .seed = 3},
       around_blocks(300, 1020, true)},
      {"repeated identifiers",
       {.block_size = 256, .scatter_blocks = true, .seed = 2},
       {{0x08000001, 10, false}, {0x08000002, 600, true}, {0x08000001, 300, false}, {0x08000003, 0, false}}},
  };
}

TEST(ArchiveWriter, WritesTheBytesTheBuilderBuilds) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ArchiveBuilder builder(c.options);
    ArchiveSummary summary;
    {
      ArchiveWriter writer(dir / "archive.dat", c.options);
      for (const FileSpec& f : c.files) {
        const auto data = content(f.size, f.id ^ static_cast<std::uint32_t>(f.size), f.compress);
        builder.add(f.id, data, f.compress);
        writer.add(f.id, data, f.compress);
      }
      summary = writer.finish();
    }
    const BuiltArchive built = builder.build();
    const std::vector<std::uint8_t> written = read_bytes(dir / "archive.dat");
    EXPECT_EQ(written.size(), built.bytes.size());
    EXPECT_TRUE(written == built.bytes);
    EXPECT_EQ(summary.bytes, built.bytes.size());
    EXPECT_EQ(summary.entries, built.file_offsets.size());
    // Nothing beside the archive: the scratch and temporary files are gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

TEST(ArchiveWriter, LeavesNothingWhenNotFinished) {
  TempDir dir;
  {
    ArchiveWriter writer(dir / "archive.dat", {});
    writer.add(0x06000001, content(3000, 1, false));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0);
}

TEST(ArchiveWriter, AnArchiveThatCannotBeCreatedIsAnErrorNamingIt) {
  TempDir dir;
  const fs::path path = dir / "missing" / "archive.dat";
  try {
    ArchiveWriter writer(path, {});
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "create " + path.string() + ": No such file or directory");
  }
}

}  // namespace
}  // namespace tarnvale::testing
