/*
 * Tests write_preview, which writes a decoded RGBA surface as a binary PPM (P6) file and prints
 * two lines on success, and preview_stage, which picks the output path or skips the write. The
 * write helper runs write_preview into a string stream, so each test can check the file bytes, the
 * error messages and the printed text together. Cases cover alpha being dropped, large rasters,
 * truncation of an existing file, creation of missing directories, relative paths, file mode under
 * umask, open and write failures, a short pixel buffer, and --no-preview winning over --preview.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "file_text.hpp"
#include "preview.hpp"
#include "temp_dir.hpp"

namespace surface_dump {
namespace {

using tarnvale::testing::read_file;

using tarnvale::DecodedSurface;
using tarnvale::tools::render_run_error;
using tarnvale::tools::RunError;
using tarnvale::tools::RunResult;

using tarnvale::testing::TempDir;

// The solid flag is set only for a 1x1 image and surface_type is always 0; w * h is a 32-bit
// product.
DecodedSurface image(std::vector<std::uint8_t> pixels, std::uint32_t w, std::uint32_t h) {
  return DecodedSurface{std::move(pixels), w, h, w * h == 1, 0};
}

// Bundles the write result with everything write_preview printed, so a failure can be checked for
// printing nothing.
struct Written {
  RunResult<void> result;
  std::string out;
};

// A fresh ostringstream is used for each call, so out holds only this write's lines.
Written write(const std::filesystem::path& path, const DecodedSurface& s) {
  std::ostringstream out;
  auto result = write_preview(path, s, out);
  return {std::move(result), out.str()};
}

// The path is printed through path.string(), so a relative path appears exactly as given (see the
// relative-path test).
std::string preview_lines(const std::filesystem::path& path) {
  return "--- Preview ---\nWrote PPM preview: " + path.string() + "\n";
}

TEST(Preview, SolidSurfaceIsFourteenBytes) {
  TempDir dir;
  const auto path = dir / "solid.ppm";
  const auto w = write(path, image({0xFF, 0x20, 0x10, 0x80}, 1, 1));
  ASSERT_TRUE(w.result.has_value()) << render_run_error(w.result.error());
  // Header "P6\n1 1\n255\n" is 11 bytes and one pixel adds 3 colour bytes, 14 in all; the alpha
  // byte 0x80 must not appear.
  EXPECT_EQ(read_file(path), std::string("P6\n1 1\n255\n\xFF\x20\x10", 14));
  EXPECT_EQ(w.out, preview_lines(path));
}

TEST(Preview, RasterDropsAlphaInPixelOrder) {
  TempDir dir;
  const auto path = dir / "two.ppm";
  ASSERT_TRUE(write(path, image({1, 2, 3, 4, 5, 6, 7, 8}, 2, 1)).result);
  // Pixels (1,2,3,4) and (5,6,7,8) keep their first three bytes in order; bytes 4 and 8 are
  // dropped.
  EXPECT_EQ(read_file(path), std::string("P6\n2 1\n255\n\x01\x02\x03\x05\x06\x07"));

  // Larger than any write buffer, with an odd row length, so chunk edges fall mid-row.
  const std::uint32_t width = 301, height = 257;
  // 301 * 257 pixels * 4 bytes = 309,428 bytes, sized in size_t.
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  // A fixed seed keeps the pixel bytes the same on every run.
  std::mt19937 rng(5);
  for (auto& b : pixels) b = static_cast<std::uint8_t>(rng());
  std::string expected = "P6\n301 257\n255\n";
  // The expected raster is the first three bytes of every 4-byte pixel, appended in pixel order
  // after the header.
  for (std::size_t i = 0; i < pixels.size(); i += 4) expected.append(reinterpret_cast<const char*>(&pixels[i]), 3);
  const auto big = dir / "big.ppm";
  ASSERT_TRUE(write(big, image(pixels, width, height)).result);
  EXPECT_EQ(read_file(big), expected);
}

TEST(Preview, ExistingLongerFileIsTruncated) {
  TempDir dir;
  const auto path = dir / "old.ppm";
  // 1000 filler bytes would remain after the 14-byte preview if the old file were not truncated.
  std::ofstream(path) << std::string(1000, 'x');
  ASSERT_TRUE(write(path, image({9, 8, 7, 6}, 1, 1)).result);
  EXPECT_EQ(read_file(path), std::string("P6\n1 1\n255\n\x09\x08\x07"));
}

TEST(Preview, MissingDirectoriesAreCreated) {
  TempDir dir;
  // Three directory levels that do not exist yet must all be created before the file.
  const auto path = dir / "a" / "b" / "c" / "dump.ppm";
  const auto w = write(path, image({1, 2, 3, 4}, 1, 1));
  ASSERT_TRUE(w.result.has_value()) << render_run_error(w.result.error());
  EXPECT_EQ(read_file(path).size(), 14u);
  EXPECT_EQ(w.out, preview_lines(path));
}

TEST(Preview, RelativePathIsTakenFromTheCurrentDirectory) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  // The working directory is process-wide, so it is restored on the next line, before any ASSERT
  // can return early and leave it changed.
  std::filesystem::current_path(dir.path());
  const auto w = write("sub/rel.ppm", image({1, 2, 3, 4}, 1, 1));
  std::filesystem::current_path(previous);
  ASSERT_TRUE(w.result);
  EXPECT_EQ(w.out, "--- Preview ---\nWrote PPM preview: sub/rel.ppm\n");
  EXPECT_EQ(read_file(dir / "sub" / "rel.ppm").size(), 14u);
}

TEST(Preview, FileModeIsReadWriteForAllBeforeTheMask) {
  TempDir dir;
  // Two masks: 0 gives 0666 and 027 gives 0666 & ~027 = 0640.
  for (const mode_t mask : {mode_t{0}, mode_t{027}}) {
    // to_string prints the mask in decimal (027 octal is 23), which is enough to give each loop
    // pass its own file name.
    const auto path = dir / ("mask" + std::to_string(mask) + ".ppm");
    // The mask is swapped only around the write and restored before the assertions for the same
    // early-return reason as the working directory.
    const mode_t previous = ::umask(mask);
    const auto w = write(path, image({1, 2, 3, 4}, 1, 1));
    ::umask(previous);
    ASSERT_TRUE(w.result);
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "mask " << mask;
  }
}

TEST(Preview, OpenFailuresNameThePath) {
  TempDir dir;
  // A regular file that the cases below try to use as a directory.
  std::ofstream(dir / "plain") << "not a directory";
  std::filesystem::create_directory(dir / "taken");
  struct Case {
    std::filesystem::path path;
    std::string cause;
  };
  const Case cases[] = {
      {dir / "plain" / "dump.ppm", "Not a directory"},          // a file where a directory should be
      {dir / "plain" / "deeper" / "dump.ppm", "Not a directory"},  // ... further up the chain
      {dir / "taken", "Is a directory"},                         // the path itself is a directory
  };
  for (const Case& c : cases) {
    const auto w = write(c.path, image({1, 2, 3, 4}, 1, 1));
    ASSERT_FALSE(w.result) << c.path;
    // Open failures carry two messages: a "create <path>" context, then the system's text for the
    // cause.
    EXPECT_EQ(w.result.error().messages(), (std::vector<std::string>{"create " + c.path.string(), c.cause}));
    EXPECT_EQ(w.out, "");
  }
  // None of the failed attempts may overwrite or alter the file that blocked them.
  EXPECT_EQ(read_file(dir / "plain"), "not a directory");
}

TEST(Preview, WriteFailureIsTheSystemMessageAlone) {
  // Small enough for one buffered write, and large enough for several.
  for (const std::uint32_t side : {1u, 300u}) {
    // /dev/full can be opened but every write fails with ENOSPC; side 1 gives 4 pixel bytes and
    // side 300 gives 360,000, so the failure shows up whether it happens on the first write or a
    // later one.
    const auto w = write("/dev/full", image(std::vector<std::uint8_t>(std::size_t{side} * side * 4, 7), side, side));
    ASSERT_FALSE(w.result) << side;
    // Unlike open failures, a write failure has no "create" context: only the system message.
    EXPECT_EQ(w.result.error().messages(), std::vector<std::string>{"No space left on device"});
    EXPECT_EQ(w.out, "");
  }
}

TEST(Preview, ShortPixelBufferIsRefusedBeforeTouchingTheFile) {
  TempDir dir;
  const auto path = dir / "short.ppm";
  // A 2x1 image needs 2 * 1 * 4 = 8 bytes and only 7 are given.
  const auto w = write(path, image({1, 2, 3, 4, 5, 6, 7}, 2, 1));
  ASSERT_FALSE(w.result);
  EXPECT_EQ(w.result.error().messages(),
            std::vector<std::string>{"pixel buffer of 7 bytes is too short for a 2x1 image"});
  // The size check runs before the file is opened, so nothing is created at the path.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(w.out, "");
}

TEST(PreviewStage, DefaultPathCarriesTheDid) {
  // The did is printed as 0x plus eight zero-padded uppercase hex digits, so 0x12A becomes
  // 0x0000012A.
  EXPECT_EQ(default_preview_path(0x12A).string(),
            "/mnt/tessaly1/tmp/corvin-scratch/visual-fidelity/wave2-p15/dump_0x0000012A.ppm");
  EXPECT_EQ(default_preview_path(0xFFFFFFFF).filename(), "dump_0xFFFFFFFF.ppm");
}

TEST(PreviewStage, GivenPathOrNothingAtAll) {
  TempDir dir;
  // cli.preview is an optional path; setting it makes preview_stage write there instead of the
  // default path.
  Cli cli;
  cli.preview = dir / "given.ppm";
  std::ostringstream out;
  // preview_stage returns a truthy result on success, like write_preview.
  ASSERT_TRUE(preview_stage(cli, 0x12A, image({1, 2, 3, 4}, 1, 1), out));
  EXPECT_EQ(out.str(), preview_lines(*cli.preview));
  EXPECT_EQ(read_file(*cli.preview).size(), 14u);

  // --no-preview wins over --preview: no file, no lines, even where a write would fail.
  for (const auto& path : {dir / "skipped.ppm", std::filesystem::path("/dev/full")}) {
    cli.preview = path;
    // With no_preview set, the stage must succeed and print nothing; the /dev/full pass proves no
    // write is tried, because any write there would fail.
    cli.no_preview = true;
    std::ostringstream quiet;
    EXPECT_TRUE(preview_stage(cli, 0x12A, image({1, 2, 3, 4}, 1, 1), quiet));
    EXPECT_EQ(quiet.str(), "");
  }
  // The skipped path must still not exist after both passes.
  EXPECT_FALSE(std::filesystem::exists(dir / "skipped.ppm"));
}

}  // namespace
}  // namespace surface_dump
