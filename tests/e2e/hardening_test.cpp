// The tool on damaged archives and under resource limits: every run ends
// with a clean error, and no run changes the archives it reads.
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "archive_builder.hpp"
#include "byte_writer.hpp"
#include "geometry_records.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"
#include "texture_records.hpp"

namespace tarnvale {
namespace {

using testing::ArchiveBuilder;
using testing::BuiltArchive;
using testing::ByteWriter;
using testing::run_process;
using testing::TempDir;

// The one Surface record these tests look up, stored as 0x08000001.
std::vector<std::uint8_t> solid_surface() { return testing::solid_surface(0x1, 0xFF808080); }

// A small multi-level archive holding one solid surface among filler files.
BuiltArchive small_portal() {
  ArchiveBuilder builder({256, 3, true, 7});
  // Sixteen 300-byte filler records go in ahead of the surface.
  for (std::uint32_t id = 0x06000001; id <= 0x06000010; ++id) builder.add(id, std::vector<std::uint8_t>(300, 0xAB));
  builder.add(0x08000001, solid_surface());
  return builder.build();
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__; clang reports the sanitizer through __has_feature instead.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs the tool with its address space limited to 1 GiB, through the shell's
// ulimit, so an allocation sized from a damaged count cannot succeed.
testing::ProcessResult run_limited(std::vector<std::string> args) {
  // ulimit -v counts KiB, so 1048576 is 1 GiB; in the -c script $0 is the tool's path and $@ the
  // arguments, and exec replaces the shell so the status returned is the tool's own.
  std::vector<std::string> sh = {"-c", "ulimit -v 1048576 && exec \"$0\" \"$@\"", SURFACE_DUMP_PATH};
  sh.insert(sh.end(), args.begin(), args.end());
  return run_process("/bin/sh", sh);
}

// A file's full contents and modification time, used to prove a run neither wrote to nor touched
// the file.
struct FileState {
  std::vector<char> bytes;
  timespec mtime{};
};

FileState state_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as raw bytes; st_mtim gives the time down to nanoseconds.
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
  // The cell archive is built with no records added.
  ArchiveBuilder({256, 61, false, 1}).build().write(cell);
  // Read-only files: the tool must not need write access to its inputs.
  std::filesystem::permissions(portal, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  std::filesystem::permissions(cell, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  const FileState portal_before = state_of(portal);
  const FileState cell_before = state_of(cell);

  // Two runs find the surface; the last two ask for a record that is absent or of the wrong type
  // and may end with status 1.
  const std::vector<std::vector<std::string>> runs = {
      {"--did", "0x08000001", "--no-preview"},
      {"--did", "0x08000001", "--no-preview", "--sample-uses", "--landblock", "0x1234"},
      {"--did", "0x0800FFFF", "--no-preview", "--sample-uses"},  // not in the archive
      {"--did", "0x06000001", "--no-preview"},                    // not a Surface record
  };
  for (auto args : runs) {
    args.insert(args.end(), {"--portal-dat", portal.string(), "--cell-dat", cell.string()});
    const auto r = run_process(SURFACE_DUMP_PATH, args);
    // Status 0 or 1 only: an error exit is allowed, a crash or signal is not.
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << r.err;
    EXPECT_EQ(r.err.find("Permission denied"), std::string::npos) << r.err;
  }
  const FileState portal_after = state_of(portal);
  const FileState cell_after = state_of(cell);
  EXPECT_EQ(portal_after.bytes, portal_before.bytes);
  EXPECT_EQ(cell_after.bytes, cell_before.bytes);
  // The modification times are compared down to the nanosecond.
  EXPECT_EQ(portal_after.mtime.tv_sec, portal_before.mtime.tv_sec);
  EXPECT_EQ(portal_after.mtime.tv_nsec, portal_before.mtime.tv_nsec);
  EXPECT_EQ(cell_after.mtime.tv_nsec, cell_before.mtime.tv_nsec);
}

TEST(Hardening, DirectoryCycleFailsCleanly) {
  TempDir dir;
  BuiltArchive a = small_portal();
  // Points the last directory node's first word back at the root node, so walking the tree comes
  // round to the root a second time.
  a.patch_chain_u32(a.node_offsets.back(), 0, a.root_offset);
  a.write(dir / "portal.dat");
  const auto r = run_process(SURFACE_DUMP_PATH, {"--did", "0x08000001", "--portal-dat", (dir / "portal.dat").string()});
  EXPECT_EQ(r.status, 1);
  // A failed run writes nothing to standard output.
  EXPECT_EQ(r.out, "");
  // The message has to name the offset of the node that is reached twice, here the root.
  EXPECT_NE(r.err.find(fmt::format("directory node at offset 0x{:08X} is reached twice", a.root_offset)),
            std::string::npos)
      << r.err;
}

// Records whose counts and sizes claim gigabytes. Each run must end with
// status 1 and a read or decode error, without trying to allocate the claim.
struct HugeClaim {
  // Names the case in failure messages.
  const char* name;
  // Records to store in the archive, as id and bytes.
  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> files;
  const char* error;  // a line the error chain must contain
};

std::vector<HugeClaim> huge_claims() {
  using testing::PaletteRecord;
  using testing::SurfaceTextureRecord;
  using testing::TextureRecord;
  namespace fc = testing::format_code;
  // The surface points to texture chain 0x05000001, which lists texture 0x06000001, so every case
  // is reached by looking up 0x08000001.
  const auto surface = testing::textured_surface(0x2, 0x05000001);
  const auto chain = SurfaceTextureRecord{.id = 0x05000001, .textures = {0x06000001}}.bytes();
  // stored_length, when given, replaces the length written before the four source bytes, and
  // palette sets the texture's default palette id.
  auto texture = [](std::int32_t w, std::int32_t h, std::uint32_t format, std::optional<std::int32_t> length,
                    std::optional<std::uint32_t> palette = std::nullopt) {
    return TextureRecord{.id = 0x06000001, .width = w, .height = h, .format = format, .source = {1, 2, 3, 4},
                         .default_palette_id = palette, .stored_length = length}
        .bytes();
  };
  // The cases: a 4 x 4 texture claiming about 2 GiB of source; DXT sizes whose pixel count
  // overflows, including a negative width; 30000 x 30000 A8R8G8B8 wanting 3,600,000,000 bytes from
  // four; and palette and texture-chain counts of 0x7FFFFFFF backed by one element.
  return {
      {"texture length", {{0x08000001, surface}, {0x05000001, chain}, {0x06000001, texture(4, 4, fc::kA8, 0x7FFFFFF0)}},
       "not enough bytes in reader"},
      {"DXT5 65535 x 65535", {{0x08000001, surface}, {0x05000001, chain}, {0x06000001, texture(65535, 65535, fc::kDxt5, {})}},
       "width * height overflowed usize"},
      {"negative DXT1 width", {{0x08000001, surface}, {0x05000001, chain}, {0x06000001, texture(-4, 4, fc::kDxt1, {})}},
       "width * height overflowed usize"},
      {"A8R8G8B8 30000 x 30000", {{0x08000001, surface}, {0x05000001, chain}, {0x06000001, texture(30000, 30000, fc::kA8R8G8B8, {})}},
       "source_data too short for declared width/height"},
      {"palette count",
       {{0x08000001, surface}, {0x05000001, chain}, {0x06000001, texture(2, 2, fc::kP8, {}, 0x04000001)},
        {0x04000001, PaletteRecord{.id = 0x04000001, .colors = {1}, .stored_count = 0x7FFFFFFF}.bytes()}},
       "palette fetch failed: Palette::unpack 0x04000001: "},
      {"texture count",
       {{0x08000001, surface},
        {0x05000001, SurfaceTextureRecord{.id = 0x05000001, .textures = {1}, .stored_count = 0x7FFFFFFF}.bytes()}},
       "SurfaceTexture::unpack"},
  };
}

TEST(Hardening, HugeClaimsFailCleanlyUnderAMemoryLimit) {
  // With the sanitizer's reservations, even a healthy run would fail under the 1 GiB limit.
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer runtime reserves more address space than the limit";
  // Each case gets its own directory and archive, so one case's records cannot reach another.
  for (const HugeClaim& c : huge_claims()) {
    TempDir dir;
    ArchiveBuilder builder({1024, 61, false, 1});
    for (const auto& [id, bytes] : c.files) builder.add(id, bytes);
    builder.build().write(dir / "portal.dat");
    const auto r = run_limited({"--did", "0x08000001", "--portal-dat", (dir / "portal.dat").string(), "--no-preview"});
    // Status 1 and empty standard output: the error has to be reported, not printed beside a
    // partial dump.
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << "\n" << r.err;
  }
}

TEST(Hardening, StoredSizeBeyondTheFileFailsCleanlyUnderAMemoryLimit) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer runtime reserves more address space than the limit";
  TempDir dir;
  BuiltArchive a = small_portal();
  // The surface's directory entry claims 4 GiB.
  for (std::uint32_t node : a.node_offsets) {
    for (std::size_t e = 0; e < 61; ++e) {
      const std::size_t at = 252 + 24 * e;
      if (a.chain_u32(node, at + 4) == 0x08000001) a.patch_chain_u32(node, at + 12, 0xFFFFFFF0);
    }
  }
  a.write(dir / "portal.dat");
  const auto r = run_limited({"--did", "0x08000001", "--portal-dat", (dir / "portal.dat").string(), "--no-preview"});
  EXPECT_EQ(r.status, 1);
  // The full error chain is matched exactly: the read runs past the end of the file instead of
  // allocating the claimed size first.
  EXPECT_EQ(r.err, "Loading portal dat: " + (dir / "portal.dat").string() +
                       "\nError: get_file 0x08000001\n\nCaused by:\n    0: IO error: failed to fill whole buffer\n"
                       "    1: failed to fill whole buffer\n");
}

// Damaged geometry in the scan is skipped, never fatal: a graphics object
// whose BSP tree nests far deeper than any real one, and a setup model and
// a landblock info whose counts claim gigabytes.
TEST(Hardening, DamagedGeometryIsSkippedByTheScan) {
  using namespace testing;
  TempDir dir;
  // The drawing tree is the record's last field: its leaf (code and index)
  // is replaced by a chain of internal nodes, each opening a positive child.
  GfxObjFields nested{.id = 0x01000001, .flags = 0x2, .surfaces = {0x08000001},
                    .drawing_polygons = {PolygonFields{.id = 0, .vertex_ids = {0, 1, 2}}}};
  // Starts from a valid object with one triangle, whose drawing tree is written last.
  std::vector<std::uint8_t> deep = gfx_obj_bytes(nested);
  // Drops the final eight bytes, the leaf's code and index.
  deep.resize(deep.size() - 8);
  ByteWriter chain;
  // 100000 internal nodes, each a tag and four floats whose third value is 1.
  for (int i = 0; i < 100000; ++i) chain.tag("BPIn").f32(0).f32(0).f32(1).f32(0);
  deep.insert(deep.end(), chain.data().begin(), chain.data().end());
  // The setup's one part is valid; only its placement count claims 0x7FFFFFFF entries.
  SetupModelFields setup{.id = 0x02000001, .parts = {0x01000002}, .placement_count = 0x7FFFFFFF};

  ArchiveBuilder portal({1024, 61, false, 1});
  portal.add(0x08000001, solid_surface());
  portal.add(0x01000001, deep);
  portal.add(0x01000002, simple_gfx_obj(0x01000002, {0x08000001}));
  portal.add(0x02000001, setup_model_bytes(setup));
  // An intact object that lists 0x08000001 twice; it is the only object here that still counts
  // after the damaged ones are skipped.
  portal.add(0x01000003, simple_gfx_obj(0x01000003, {0x08000001, 0x08000001}));
  portal.build().write(dir / "portal.dat");

  ArchiveBuilder cell({1024, 61, false, 1});
  cell.add(0xA9B4FFFE, landblock_info_bytes({.id = 0xA9B4FFFE, .objects = {0x01000001, 0x02000001, 0x01000003}}));
  std::vector<std::uint8_t> huge_info = landblock_info_bytes({.id = 0xA9B5FFFE, .objects = {0x01000003}});
  // Offset 8 holds the object count.
  patch_u32(huge_info, 8, 0x7FFFFFFF);  // the object count
  cell.add(0xA9B5FFFE, huge_info);
  cell.build().write(dir / "cell.dat");

  // In 0xA9B4 the deep object and the damaged setup are skipped and the references come only from
  // 0x01000003, expected 2; the damaged info of 0xA9B5 yields 0, and both runs must still exit
  // with status 0.
  for (const auto& [landblock, count] : {std::pair{"0xA9B4", "2"}, std::pair{"0xA9B5", "0"}}) {
    std::vector<std::string> args = {"--did", "0x08000001", "--portal-dat", (dir / "portal.dat").string(),
                                     "--cell-dat", (dir / "cell.dat").string(), "--landblock", landblock,
                                     "--sample-uses", "--no-preview"};
    // Without the sanitizer the scan also runs under the 1 GiB limit, so an allocation sized from
    // a claimed count fails the run.
    const auto r = kAddressSanitizer ? run_process(SURFACE_DUMP_PATH, args) : run_limited(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("referencing 0x08000001: ") + count + "\n"), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace tarnvale
