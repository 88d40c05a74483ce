/*
 * Builds a small portal archive with one solid and one 4 x 2 textured Surface, runs surface-dump
 * on each and compares standard output byte for byte with fixed report text. The PPM preview
 * written with --preview is read back and checked against the pixels the archive was built from.
 * The remaining tests cover the preview path: an existing longer file is truncated, missing
 * directories are created, a write failure exits with status 1 after the whole report, and
 * --no-preview wins over --preview whichever comes first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "archive_builder.hpp"
#include "expected_reports.hpp"
#include "file_text.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"
#include "texture_records.hpp"

namespace tarnvale {
namespace {

using testing::read_file;

using testing::ArchiveBuilder;
using testing::ProcessResult;
using testing::run_process;
using testing::TempDir;

// kTextured names kSurfaceTexture, whose list of textures includes kTexture, the texture holding
// the 4 x 2 pixels.
constexpr std::uint32_t kSolid = 0x08000001;
constexpr std::uint32_t kTextured = 0x0800ABCD;
constexpr std::uint32_t kSurfaceTexture = 0x05001234;
constexpr std::uint32_t kTexture = 0x06004321;

// The 4 x 2 image of the textured surface, RGBA per pixel; stored as
// A8R8G8B8, whose source bytes are B, G, R, A.
constexpr std::array<std::array<std::uint8_t, 4>, 8> kTexturePixels = {{
    {200, 120, 60, 255}, {180, 100, 50, 0}, {90, 60, 30, 255}, {220, 140, 70, 128},
    {10, 20, 30, 255}, {255, 255, 255, 255}, {140, 90, 40, 255}, {160, 110, 55, 255},
}};

// Stores each RGBA pixel in the B, G, R, A byte order of A8R8G8B8; the first pixel 200,120,60,255
// becomes 60,120,200,255.
testing::Bytes texture_source() {
  testing::Bytes source;
  for (const auto& p : kTexturePixels) source.insert(source.end(), {p[2], p[1], p[0], p[3]});
  return source;
}

// The expected P6 raster: R, G, B per pixel in order, alpha dropped, so the pixels with alpha 0
// and 128 still appear with their full colour.
std::string texture_raster() {
  std::string rgb;
  for (const auto& p : kTexturePixels) rgb.append(reinterpret_cast<const char*>(p.data()), 3);
  return rgb;
}

using testing::kSolidGreyReport;
const std::string& kLegend = testing::kReportLegend;

// The expected report for kTextured, compared exactly, including the legend shared with the solid
// report and the "none" suggestion.
const std::string kTexturedReport =
    "Surface DID:       0x0800ABCD\n"
    "Category (heuristic): Dirt\n"
    "Solid:             false\n"
    "Dimensions:        4x2\n"
    "surface_type:      0x10004\n" +
    kLegend +
    "--- SurfaceStats ---\n"
    "Mean RGB:          (0.6152, 0.4387, 0.2892)\n"
    "Std dev:           (0.2853, 0.2522, 0.2736)\n"
    "Luminance:         0.4744\n"
    "Variance (lum):    0.064541\n"
    "Dominant hue:      27.5\xC2\xB0\n"
    "Saturation:        0.5299\n"
    "--- Suggested override ---\n"
    "(none \xE2\x80\x94 heuristic confident or already covered by overrides)\n";

// A portal archive with a solid grey surface (alpha 0x40, so that the
// preview shows it is dropped) and a textured one.
struct Portal {
  // Declared before path, which is built from it.
  TempDir dir;
  std::filesystem::path path = dir / "client_portal.dat";

  Portal() {
    ArchiveBuilder b({256, 3, true, 7});
    b.add(kSolid, testing::solid_surface(0x1, 0x40808080));
    b.add(kTextured, testing::textured_surface(0x10004, kSurfaceTexture));
    b.add(kSurfaceTexture,
          testing::SurfaceTextureRecord{.id = kSurfaceTexture, .textures = {0x06000001, kTexture}}.bytes());
    b.add(kTexture,
          testing::TextureRecord{.id = kTexture, .width = 4, .height = 2, .format = testing::format_code::kA8R8G8B8,
                                 .source = texture_source()}
              .bytes());
    b.build().write(path);
  }

  // The identifier and portal archive come first; extra adds preview options.
  ProcessResult run(std::uint32_t did, std::vector<std::string> extra) const {
    std::vector<std::string> args = {"--did", fmt_did(did), "--portal-dat", path.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_process(SURFACE_DUMP_PATH, args);
  }

  std::string loading() const { return "Loading portal dat: " + path.string() + "\n"; }

  // Eight upper-case hex digits after 0x, e.g. 0x0800ABCD; 16 bytes hold those 10 characters and
  // the terminating NUL.
  static std::string fmt_did(std::uint32_t did) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", did);
    return text;
  }
};

// The two lines surface-dump prints after the report once the preview is written.
std::string preview_lines(const std::filesystem::path& path) {
  return "--- Preview ---\nWrote PPM preview: " + path.string() + "\n";
}

TEST(ReportRun, SolidSurfaceReportAndPreview) {
  Portal portal;
  const auto preview = portal.dir / "grey.ppm";
  const auto r = portal.run(kSolid, {"--preview", preview.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, portal.loading());
  EXPECT_EQ(r.out, kSolidGreyReport + preview_lines(preview));
  // The solid surface's preview is a single pixel.
  EXPECT_EQ(read_file(preview), std::string("P6\n1 1\n255\n\x80\x80\x80"));
}

TEST(ReportRun, TexturedSurfaceReportAndPreview) {
  Portal portal;
  const auto preview = portal.dir / "textured.ppm";
  const auto r = portal.run(kTextured, {"--preview", preview.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, portal.loading());
  EXPECT_EQ(r.out, kTexturedReport + preview_lines(preview));
  EXPECT_EQ(read_file(preview), "P6\n4 2\n255\n" + texture_raster());
}

TEST(ReportRun, PreviewTruncatesAndCreatesDirectories) {
  Portal portal;
  const auto longer = portal.dir / "old.ppm";
  // A 4096-byte file at the preview path must be cut down to the new PPM, not just overwritten at
  // the start.
  std::ofstream(longer) << std::string(4096, '#');
  // None of x, y or z exists yet; the preview must create them.
  const auto nested = portal.dir / "x" / "y" / "z" / "dump.ppm";
  for (const auto& path : {longer, nested}) {
    const auto r = portal.run(kSolid, {"--preview", path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kSolidGreyReport + preview_lines(path));
    EXPECT_EQ(read_file(path), std::string("P6\n1 1\n255\n\x80\x80\x80")) << path;
  }
}

// Each failure still prints the whole report on standard output, then exits with status 1, and its
// error follows the loading line on standard error.
TEST(ReportRun, PreviewFailuresComeAfterTheWholeReport) {
  Portal portal;
  std::ofstream(portal.dir / "plain") << "in the way";
  std::filesystem::create_directory(portal.dir / "taken");
  struct Case {
    std::string path;
    std::string error;
  };
  const std::string blocked = (portal.dir / "plain" / "dump.ppm").string();
  const std::string taken = (portal.dir / "taken").string();
  const Case cases[] = {
      {blocked, "Error: create " + blocked + "\n\nCaused by:\n    Not a directory\n"},
      {taken, "Error: create " + taken + "\n\nCaused by:\n    Is a directory\n"},
      {"/dev/full", "Error: No space left on device\n"},
  };
  for (const Case& c : cases) {
    const auto r = portal.run(kSolid, {"--preview", c.path});
    EXPECT_EQ(r.status, 1) << c.path;
    EXPECT_EQ(r.out, kSolidGreyReport) << c.path;
    EXPECT_EQ(r.err, portal.loading() + c.error);
  }
  // Failing to create plain/dump.ppm leaves the file that is in the way untouched.
  EXPECT_EQ(read_file(portal.dir / "plain"), "in the way");
}

TEST(ReportRun, NoPreviewWritesNothing) {
  Portal portal;
  const auto skipped = portal.dir / "skipped.ppm";
  // --no-preview wins whether it comes before or after --preview, so even /dev/full is never
  // written.
  for (const auto& extra : std::vector<std::vector<std::string>>{
           {"--no-preview"}, {"--no-preview", "--preview", skipped.string()}, {"--preview", "/dev/full", "--no-preview"}}) {
    const auto r = portal.run(kSolid, extra);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, portal.loading());
    EXPECT_EQ(r.out, kSolidGreyReport);
  }
  EXPECT_FALSE(std::filesystem::exists(skipped));
}

}  // namespace
}  // namespace tarnvale
