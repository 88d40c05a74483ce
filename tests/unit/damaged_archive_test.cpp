#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "archive_builder.hpp"
#include "byte_writer.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ArchiveBuilder;
using testing::BuiltArchive;
using testing::TempDir;

// A small archive with a two-level directory, scattered chains and both
// plain and compressed entries.
struct Sample {
  BuiltArchive archive;
  std::map<std::uint32_t, Bytes> contents;

  Sample() {
    ArchiveBuilder builder({64, 2, true, 11});
    for (std::uint32_t id = 1; id <= 9; ++id) {
      Bytes data(id * 23);
      for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(id * 31 + i % 7);
      builder.add(id, data, id % 2 == 0);
      contents[id] = data;
    }
    archive = builder.build();
  }
};

bool is_damage_error(const DatError& e) {
  return e.get_if<DatError::Io>() || e.get_if<DatError::BinRead>() || e.get_if<DatError::Corruption>();
}

// Opens image and fetches every known id. Anything but a value or a DatError
// of the damage kinds fails the test (a crash or sanitizer report fails it too).
// Returns how many fetches gave back the original bytes.
int open_and_fetch(const TempDir& dir, const Bytes& image, const Sample& sample, const std::string& what) {
  {
    std::ofstream out(dir / "a.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  auto db = DatDatabase::open(dir / "a.dat");
  if (!db) {
    EXPECT_TRUE(is_damage_error(db.error())) << what << ": " << db.error().debug();
    return 0;
  }
  int intact = 0;
  for (const auto& [id, data] : sample.contents) {
    auto file = db->get_file(id);
    if (file) {
      intact += *file == data;
    } else {
      EXPECT_TRUE(is_damage_error(file.error()) || file.error().get_if<DatError::NotFound>())
          << what << ": " << file.error().debug();
    }
  }
  return intact;
}

TEST(DamagedArchive, TruncatedAtEveryLength) {
  const Sample sample;
  TempDir dir;
  const Bytes& full = sample.archive.bytes;
  for (std::size_t len = 0; len <= full.size(); ++len) {
    const Bytes image(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
    const int intact = open_and_fetch(dir, image, sample, "length " + std::to_string(len));
    if (len == full.size()) {
      EXPECT_EQ(intact, 9);
    }
  }
}

TEST(DamagedArchive, TruncationNeverReturnsWrongBytes) {
  // Cutting the file changes no byte, so a fetch that succeeds must return
  // exactly what was stored (compressed entries aside, whose short stream
  // legitimately decodes to fewer bytes).
  const Sample sample;
  TempDir dir;
  const Bytes& full = sample.archive.bytes;
  for (std::size_t len = 400; len < full.size(); len += 7) {
    const Bytes image(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
    {
      std::ofstream out(dir / "a.dat", std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    auto db = DatDatabase::open(dir / "a.dat");
    if (!db) continue;
    for (const auto& [id, data] : sample.contents) {
      auto file = db->get_file(id);
      if (file && id % 2 == 1) {
        EXPECT_EQ(*file, data) << "length " << len << " id " << id;
      }
    }
  }
}

TEST(DamagedArchive, SingleByteCorruptionsOfHeaderNodeAndChain) {
  const Sample sample;
  TempDir dir;
  const BuiltArchive& a = sample.archive;
  std::vector<std::pair<std::size_t, std::size_t>> regions = {{320, 400}};
  // The root node's blocks and one file's blocks, followed through the chain.
  for (std::uint32_t chain : {a.root_offset, a.file_offsets.at(5)}) {
    for (std::uint32_t block = chain; block != 0; block = testing::peek_u32(a.bytes, block)) {
      regions.emplace_back(block, block + a.block_size);
    }
  }
  for (auto [from, to] : regions) {
    for (std::size_t at = from; at < to; ++at) {
      for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, static_cast<std::uint8_t>(a.bytes[at] ^ 0x01)}) {
        Bytes image = a.bytes;
        image[at] = value;
        open_and_fetch(dir, image, sample, "offset " + std::to_string(at));
      }
    }
  }
}

TEST(DamagedArchive, ArchiveIsOpenedReadOnly) {
  const Sample sample;
  TempDir dir;
  sample.archive.write(dir / "a.dat");
  auto db = DatDatabase::open(dir / "a.dat");
  ASSERT_TRUE(db);
  // Find the descriptor that refers to the archive and read its access mode.
  int found = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(fd.path(), ec) != std::filesystem::canonical(dir / "a.dat")) continue;
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    std::string key;
    std::string flags;
    while (info >> key >> flags && key != "flags:") {
    }
    ASSERT_EQ(key, "flags:");
    EXPECT_EQ(std::stoi(flags, nullptr, 8) & O_ACCMODE, O_RDONLY);
    ++found;
  }
  EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace tarnvale
