// The tool on damaged archives and under resource limits: every run ends
// with a clean error, and no run changes the archives it reads.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "archive_builder.hpp"
#include "byte_writer.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using testing::ArchiveBuilder;
using testing::BuiltArchive;
using testing::ByteWriter;
using testing::run_process;
using testing::TempDir;

std::vector<std::uint8_t> solid_surface() {
  ByteWriter w;
  w.u32(0x1).u32(0xFF808080).f32(0.0f).f32(1.0f).f32(1.0f);
  return w.take();
}

// A small multi-level archive holding one solid surface among filler files.
BuiltArchive small_portal() {
  ArchiveBuilder builder({256, 3, true, 7});
  for (std::uint32_t id = 0x06000001; id <= 0x06000010; ++id) builder.add(id, std::vector<std::uint8_t>(300, 0xAB));
  builder.add(0x08000001, solid_surface());
  return builder.build();
}

struct FileState {
  std::vector<char> bytes;
  timespec mtime{};
};

FileState state_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  FileState s{{std::istreambuf_iterator<char>(in), {}}, {}};
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  s.mtime = st.st_mtim;
  return s;
}

TEST(Hardening, RunsLeaveArchivesUntouched) {
  TempDir dir;
  const auto portal = dir / "portal.dat";
  const auto cell = dir / "cell.dat";
  small_portal().write(portal);
  ArchiveBuilder({256, 61, false, 1}).build().write(cell);
  // Read-only files: the tool must not need write access to its inputs.
  std::filesystem::permissions(portal, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  std::filesystem::permissions(cell, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  const FileState portal_before = state_of(portal);
  const FileState cell_before = state_of(cell);

  const std::vector<std::vector<std::string>> runs = {
      {"--did", "0x08000001", "--no-preview"},
      {"--did", "0x08000001", "--no-preview", "--sample-uses", "--landblock", "0x1234"},
      {"--did", "0x0800FFFF", "--no-preview", "--sample-uses"},  // not in the archive
      {"--did", "0x06000001", "--no-preview"},                    // not a Surface record
  };
  for (auto args : runs) {
    args.insert(args.end(), {"--portal-dat", portal.string(), "--cell-dat", cell.string()});
    const auto r = run_process(SURFACE_DUMP_PATH, args);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << r.err;
    EXPECT_EQ(r.err.find("Permission denied"), std::string::npos) << r.err;
  }
  const FileState portal_after = state_of(portal);
  const FileState cell_after = state_of(cell);
  EXPECT_EQ(portal_after.bytes, portal_before.bytes);
  EXPECT_EQ(cell_after.bytes, cell_before.bytes);
  EXPECT_EQ(portal_after.mtime.tv_sec, portal_before.mtime.tv_sec);
  EXPECT_EQ(portal_after.mtime.tv_nsec, portal_before.mtime.tv_nsec);
  EXPECT_EQ(cell_after.mtime.tv_nsec, cell_before.mtime.tv_nsec);
}

TEST(Hardening, DirectoryCycleFailsCleanly) {
  TempDir dir;
  BuiltArchive a = small_portal();
  a.patch_chain_u32(a.node_offsets.back(), 0, a.root_offset);
  a.write(dir / "portal.dat");
  const auto r = run_process(SURFACE_DUMP_PATH, {"--did", "0x08000001", "--portal-dat", (dir / "portal.dat").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(fmt::format("directory node at offset 0x{:08X} is reached twice", a.root_offset)),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace tarnvale
