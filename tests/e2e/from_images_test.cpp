// tarnvale-gen --from-images: archives made from PNG files. Lossless
// formats give back their image exactly, DXT as closely as libsquish's own
// decode of the same blocks; every colour format appears; labels.csv names
// every surface; shared textures are one SurfaceTexture; bad input is
// skipped or refused. The images are small PNGs written by the tests.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <squish.h>

#include "csv_reader.hpp"
#include "file_text.hpp"
#include "tarnvale/workbench/output/png_decode.hpp"
#include "tarnvale/workbench/output/png_encode.hpp"
#include "run_process.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/file_type/surface.hpp"
#include "tarnvale/dat/file_type/surface_texture.hpp"
#include "tarnvale/dat/file_type/texture.hpp"
#include "tarnvale/dat/surface_decode.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

namespace fs = std::filesystem;
using testing::read_csv;
using testing::read_file;
using testing::run_process;
using testing::TempDir;
using Pixels = std::vector<std::uint8_t>;

// The kinds of image an archive of real art holds.
enum class Kind {
  Photo,        // opaque, smooth with grain, more than 256 colours
  FewColours,   // opaque, 12 colours
  SharpAlpha,   // alpha 0 or 255 (leaves, grates)
  SmoothAlpha,  // alpha from 0 to 255 (glass, water)
  Grey,         // opaque, red = green = blue
};

std::uint8_t byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

Pixels draw(Kind kind, std::uint32_t width, std::uint32_t height, int seed) {
  Pixels px(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const int grain = static_cast<int>((x * 7 + y * 13 + static_cast<std::uint32_t>(seed) * 5) % 9) - 4;
      const int xi = static_cast<int>(x), yi = static_cast<int>(y);
      std::uint8_t* p = &px[(std::size_t{y} * width + x) * 4];
      p[0] = byte(40 + seed * 9 + xi * 6 + grain);
      p[1] = byte(60 + yi * 6 - grain);
      p[2] = byte(90 + (xi + yi) * 3 + seed * 4);
      p[3] = 255;
      switch (kind) {
        case Kind::Photo: break;
        case Kind::FewColours: p[0] = p[1] = byte(30 + ((x / 4 + y / 4 + seed) % 12) * 18); break;
        case Kind::SharpAlpha: p[3] = (x + y) % 5 == 0 ? 0 : 255; break;
        case Kind::SmoothAlpha: p[3] = byte(xi * 255 / static_cast<int>(width - 1)); break;
        case Kind::Grey: p[0] = p[1] = p[2] = byte(50 + xi * 8 + grain * 3 + seed); break;
      }
    }
  }
  return px;
}

void write_png(const fs::path& path, const Pixels& pixels, std::uint32_t width, std::uint32_t height) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(workbench::write_png(path, pixels, width, height));
}

std::uint32_t hex(const std::string& text) { return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)); }

// A manifest's surface and shared lines.
struct Manifest {
  std::map<std::uint32_t, std::string> formats;  // surface -> format
  std::vector<std::vector<std::uint32_t>> shared;
};

Manifest read_manifest(const fs::path& path) {
  Manifest m;
  std::istringstream lines(read_file(path));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind, id, category, format;
    fields >> kind;
    if (kind == "surface") {
      fields >> id >> category >> format;
      m.formats[hex(id)] = format;
    } else if (kind == "shared") {
      m.shared.emplace_back();
      while (fields >> id) m.shared.back().push_back(hex(id));
    }
  }
  return m;
}

struct Label {
  std::string category, image;
};

std::map<std::uint32_t, Label> read_labels(const fs::path& path) {
  const auto records = read_csv(read_file(path));
  EXPECT_EQ(records.front(), (std::vector<std::string>{"did", "category", "image"}));
  std::map<std::uint32_t, Label> labels;
  for (std::size_t i = 1; i < records.size(); ++i) labels[hex(records[i].at(0))] = {records[i].at(1), records[i].at(2)};
  return labels;
}

DatDatabase open_archive(const fs::path& path) {
  auto archive = DatDatabase::open(path);
  if (!archive) throw std::runtime_error(path.string() + ": " + archive.error().message());
  return std::move(*archive);
}

template <class Record>
Record unpack(const DatDatabase& archive, std::uint32_t id) {
  const auto bytes = archive.get_file(id);
  if (!bytes) throw std::runtime_error(fmt::format("get_file 0x{:08X}", id));
  auto record = Record::unpack(*bytes);
  if (!record) throw std::runtime_error(fmt::format("unpack 0x{:08X}", id));
  return std::move(*record);
}

// A run over 22 images in category directories: enough of every kind for
// each colour format to find an image it can hold, sizes that do and do not
// make whole DXT blocks.
struct TwentyTwoImages {
  TempDir dir;
  fs::path images = dir / "images";
  fs::path out = dir / "out";
  testing::ProcessResult run;

  TwentyTwoImages() {
    struct Planned {
      const char* path;
      Kind kind;
      std::uint32_t width, height;
    };
    const Planned planned[] = {
        {"stone/cobble.png", Kind::Photo, 24, 24},        {"stone/slate.png", Kind::Photo, 32, 16},
        {"stone/granite.png", Kind::Photo, 24, 16},       {"stone/basalt.png", Kind::Photo, 20, 20},
        {"stone/chalk.png", Kind::Grey, 8, 8},            {"stone/ash.png", Kind::Grey, 12, 10},
        {"wood/oak.png", Kind::FewColours, 16, 16},       {"wood/pine.png", Kind::FewColours, 16, 8},
        {"wood/birch.png", Kind::Photo, 16, 16},          {"wood/deep/bark.png", Kind::Photo, 10, 6},
        {"foliage/leaves.png", Kind::SharpAlpha, 16, 16}, {"foliage/fern.png", Kind::SharpAlpha, 24, 24},
        {"foliage/vine.png", Kind::SharpAlpha, 12, 12},   {"water/glass.png", Kind::SmoothAlpha, 16, 16},
        {"water/river.png", Kind::SmoothAlpha, 24, 24},   {"water/foam.png", Kind::SmoothAlpha, 20, 4},
        {"metal/steel.png", Kind::Photo, 16, 32},         {"metal/gold.png", Kind::FewColours, 8, 8},
        {"sand/dune.png", Kind::Photo, 8, 8},             {"sand/desert.png", Kind::FewColours, 40, 8},
        {"lava.png", Kind::Photo, 16, 16},                {"snow/ice.png", Kind::Photo, 24, 8},
    };
    int seed = 0;
    for (const Planned& p : planned) write_png(images / p.path, draw(p.kind, p.width, p.height, ++seed), p.width, p.height);
    run = run_process(TARNVALE_GEN_PATH, {"--from-images", images.string(), "--out", out.string()});
  }
};

const TwentyTwoImages& twenty_two() {
  static const TwentyTwoImages run;
  return run;
}

// The source image of every textured surface, by its labels.csv line.
std::map<std::uint32_t, workbench::RgbaImage> sources_by_surface(const TwentyTwoImages& run) {
  std::map<std::uint32_t, workbench::RgbaImage> sources;
  for (const auto& [did, label] : read_labels(run.out / "labels.csv")) {
    if (label.image.empty()) continue;
    auto image = workbench::read_png(run.images / label.image);
    if (!image) throw std::runtime_error(label.image + ": " + image.error());
    sources[did] = std::move(*image);
  }
  return sources;
}

bool is_dxt(const std::string& format) { return format.starts_with("DXT"); }

TEST(FromImages, EveryColourFormatAppearsInATwentyImageRun) {
  const auto& run = twenty_two();
  ASSERT_EQ(run.run.status, 0) << run.run.err;
  EXPECT_EQ(run.run.err, "");
  std::set<std::string> formats;
  for (const auto& [did, format] : read_manifest(run.out / "manifest.txt").formats) formats.insert(format);
  for (const char* format : {"R8G8B8", "A8R8G8B8", "CustomLscapeR8G8B8", "P8", "Index16", "DXT1", "DXT3", "DXT5",
                             "A8", "CustomLscapeAlpha", "solid"}) {
    EXPECT_TRUE(formats.contains(format)) << format;
  }
}

// Every format but DXT keeps every pixel: the decoded surface is its PNG.
TEST(FromImages, LosslessFormatsDecodeToTheirSourceImage) {
  const auto& run = twenty_two();
  const DatDatabase portal = open_archive(run.out / "client_portal.dat");
  const Manifest manifest = read_manifest(run.out / "manifest.txt");
  std::size_t checked = 0;
  for (const auto& [did, source] : sources_by_surface(run)) {
    if (is_dxt(manifest.formats.at(did))) continue;
    const auto decoded = decode_surface(portal, did);
    ASSERT_TRUE(decoded) << decoded.error().messages().front();
    EXPECT_EQ(decoded->width, source.width);
    EXPECT_EQ(decoded->height, source.height);
    EXPECT_TRUE(decoded->pixels == source.pixels)
        << fmt::format("0x{:08X} ({}) differs from its image", did, manifest.formats.at(did));
    ++checked;
  }
  EXPECT_GE(checked, 12u);
}

double mean_squared_error(const Pixels& a, const Pixels& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

double psnr(double mse) { return 10 * std::log10(255.0 * 255.0 / mse); }

// libsquish decodes the stored blocks with bit-replicated endpoints, our
// decoder with its own rounding of the 5- and 6-bit endpoints: the two
// differ by at most 1 in any channel of any pixel (interpolated colours
// inherit at most that difference). So the root-mean-square error against
// the source can exceed libsquish's by at most 1, which bounds the PSNR:
//   PSNR >= 10 log10(255^2 / (rms_squish + 1)^2).
// libsquish's own PSNR must be that of a careful fit (at least 30 dB on
// these smooth images), so a poor encoding fails too.
TEST(FromImages, DxtDecodesAsCloseAsLibsquishDecodesTheSameBlocks) {
  const auto& run = twenty_two();
  const DatDatabase portal = open_archive(run.out / "client_portal.dat");
  const Manifest manifest = read_manifest(run.out / "manifest.txt");
  const std::map<std::string, int> flags{{"DXT1", squish::kDxt1}, {"DXT3", squish::kDxt3}, {"DXT5", squish::kDxt5}};
  std::size_t checked = 0;
  for (const auto& [did, source] : sources_by_surface(run)) {
    const std::string& format = manifest.formats.at(did);
    if (!is_dxt(format)) continue;
    SCOPED_TRACE(fmt::format("0x{:08X} {}", did, format));
    // Whole blocks at both sizes stored, and DXT1 only where nothing is transparent.
    EXPECT_EQ(source.width % 8, 0u);
    EXPECT_EQ(source.height % 8, 0u);
    bool opaque = true;
    for (std::size_t i = 3; i < source.pixels.size(); i += 4) opaque = opaque && source.pixels[i] == 255;
    EXPECT_EQ(format == "DXT1", opaque);
    const auto decoded = decode_surface(portal, did);
    ASSERT_TRUE(decoded) << decoded.error().messages().front();
    const auto texture = unpack<Texture>(portal, *decoded->texture_id);
    Pixels squished(source.pixels.size());
    squish::DecompressImage(squished.data(), static_cast<int>(source.width), static_cast<int>(source.height),
                            texture.source_data.data(), flags.at(format));

    int largest_difference = 0;
    for (std::size_t i = 0; i < squished.size(); ++i) {
      largest_difference = std::max(largest_difference, std::abs(decoded->pixels[i] - squished[i]));
    }
    EXPECT_LE(largest_difference, 1);
    const double squish_mse = mean_squared_error(squished, source.pixels);
    const double bound = psnr((std::sqrt(squish_mse) + 1) * (std::sqrt(squish_mse) + 1));
    EXPECT_GE(psnr(squish_mse), 30.0);
    EXPECT_GE(psnr(mean_squared_error(decoded->pixels, source.pixels)), bound);
    ++checked;
  }
  EXPECT_GE(checked, 3u);
}

// labels.csv has a line for every Surface of the archive; an image's
// category is its first directory; solid colours have neither. Surfaces of
// one image share one SurfaceTexture of two or three sizes, largest last,
// and differ only in flags or translucency.
TEST(FromImages, LabelsNameEverySurfaceAndSharedOnesShareTheirTexture) {
  const auto& run = twenty_two();
  const DatDatabase portal = open_archive(run.out / "client_portal.dat");
  const auto labels = read_labels(run.out / "labels.csv");
  std::set<std::uint32_t> surfaces;
  for (const DatFileEntry& entry : portal.entries()) {
    if (entry.id >> 24 == 0x08) surfaces.insert(entry.id);
  }
  std::set<std::uint32_t> labelled;
  for (const auto& [did, label] : labels) labelled.insert(did);
  EXPECT_EQ(labelled, surfaces);

  std::map<std::string, std::set<std::uint32_t>> chains_of_image;
  std::size_t solid = 0;
  for (const auto& [did, label] : labels) {
    const auto surface = unpack<Surface>(portal, did);
    if (label.image.empty()) {
      EXPECT_EQ(label.category, "");
      EXPECT_TRUE(surface.color_value.has_value());
      ++solid;
      continue;
    }
    const auto slash = label.image.find('/');
    EXPECT_EQ(label.category, slash == std::string::npos ? "" : label.image.substr(0, slash)) << label.image;
    ASSERT_TRUE(surface.texture_refs.has_value());
    chains_of_image[label.image].insert(surface.texture_refs->orig_texture_id);

    const auto chain = unpack<SurfaceTexture>(portal, surface.texture_refs->orig_texture_id);
    ASSERT_TRUE(chain.textures.size() == 2 || chain.textures.size() == 3) << label.image;
    std::int32_t previous_width = 0;
    for (const std::uint32_t id : chain.textures) {
      const auto texture = unpack<Texture>(portal, id);
      EXPECT_GT(texture.width, previous_width) << label.image;
      previous_width = texture.width;
    }
    const auto source = workbench::read_png(run.images / label.image);
    EXPECT_EQ(previous_width, static_cast<std::int32_t>(source->width)) << label.image;
  }
  EXPECT_GE(solid, 1u);
  EXPECT_EQ(chains_of_image.size(), 22u);
  for (const auto& [image, chains] : chains_of_image) EXPECT_EQ(chains.size(), 1u) << image;

  const Manifest manifest = read_manifest(run.out / "manifest.txt");
  ASSERT_FALSE(manifest.shared.empty());
  for (const auto& group : manifest.shared) {
    ASSERT_TRUE(group.size() == 2 || group.size() == 3);
    const auto first = unpack<Surface>(portal, group[0]);
    for (std::size_t k = 1; k < group.size(); ++k) {
      const auto other = unpack<Surface>(portal, group[k]);
      EXPECT_EQ(other.texture_refs->orig_texture_id, first.texture_refs->orig_texture_id);
      EXPECT_TRUE(other.surface_type != first.surface_type || other.translucency != first.translucency);
      EXPECT_EQ(labels.at(group[k]).image, labels.at(group[0]).image);
    }
  }
}

TEST(FromImages, SameImagesSameArchives) {
  const auto& run = twenty_two();
  TempDir again;
  const auto r = run_process(TARNVALE_GEN_PATH, {"--from-images", run.images.string(), "--out", again.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"client_portal.dat", "client_cell_1.dat", "manifest.txt", "labels.csv"}) {
    EXPECT_TRUE(read_file(again / name) == read_file(run.out / name)) << name;
  }
}

// FNV-1a of a file's bytes: one value to compare a whole output by.
std::string digest_of(const fs::path& path) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : read_file(path)) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return fmt::format("{:016x}", hash);
}

// The digests of the twenty-two images' outputs as the generator wrote them
// while it still built the archives in memory on one thread, recorded from
// that version: streaming and the number of workers change how fast and in
// how much memory, never a byte.
TEST(FromImages, SameBytesAsBeforeUnderAnyNumberOfJobs) {
  const std::map<std::string, std::string> recorded{{"client_portal.dat", "c593fcc27f71f902"},
                                                    {"client_cell_1.dat", "7b823592b5a064aa"},
                                                    {"manifest.txt", "8ecd45a050a41cf4"},
                                                    {"labels.csv", "62742ed31dc51a77"}};
  const auto& run = twenty_two();
  for (const auto& [name, digest] : recorded) EXPECT_EQ(digest_of(run.out / name), digest) << name;
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(fmt::format("--jobs {}", jobs));
    TempDir out;
    const auto r = run_process(TARNVALE_GEN_PATH,
                               {"--from-images", run.images.string(), "--out", out.path().string(), "--jobs", jobs});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const auto& [name, digest] : recorded) EXPECT_EQ(digest_of(out / name), digest) << name;
  }
}

// Rules are tried in order and the first match wins; '*' stays within one
// directory; an image no rule matches is stored without a category.
TEST(FromImages, LabelRulesFirstMatchWinsAndStarStaysInItsDirectory) {
  TempDir dir;
  const std::map<std::string, std::string> expected{{"rock/marble.png", "Metal"},
                                                    {"rock/granite.png", "Stone"},
                                                    {"rock/deep/shale.png", ""},
                                                    {"moss.png", "Foliage"}};
  int seed = 0;
  for (const auto& [path, category] : expected) write_png(dir / "images" / path, draw(Kind::Photo, 8, 8, ++seed), 8, 8);
  std::ofstream(dir / "rules.csv") << "pattern,category\r\nrock/marble.png,Metal\r\nrock/*.png,Stone\r\n*.png,Foliage\r\n";
  const auto r = run_process(TARNVALE_GEN_PATH, {"--from-images", (dir / "images").string(), "--labels",
                                                 (dir / "rules.csv").string(), "--out", (dir / "out").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> categories;
  for (const auto& [did, label] : read_labels(dir / "out" / "labels.csv")) {
    if (!label.image.empty()) categories[label.image] = label.category;
  }
  EXPECT_EQ(categories, expected);
}

// What cannot be read is skipped with a warning that names it; a directory
// with nothing usable is an error.
TEST(FromImages, UnusableImagesAreSkippedAndNothingUsableIsAnError) {
  TempDir dir;
  const fs::path good = dir / "good" / "stone.png", broken = dir / "good" / "broken.png";
  write_png(good, draw(Kind::Photo, 8, 8, 1), 8, 8);
  std::ofstream(broken) << "not a PNG at all";
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "bad");
  std::ofstream(dir / "bad" / "truncated.png") << read_file(good).substr(0, 40);

  struct Case {
    fs::path images;
    int status;
    std::vector<std::string> in_err;
  };
  const Case cases[] = {
      {dir / "good", 0, {fmt::format("Warning: skipped {}: ", broken.string())}},
      {dir / "empty", 1, {fmt::format("Error: no usable PNG image under {}", (dir / "empty").string())}},
      {dir / "bad", 1,
       {fmt::format("Warning: skipped {}: ", (dir / "bad" / "truncated.png").string()),
        fmt::format("Error: no usable PNG image under {}", (dir / "bad").string())}},
      {dir / "missing", 1, {fmt::format("Error: no usable PNG image under {}", (dir / "missing").string())}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.images.string());
    const fs::path out = dir / "out" / c.images.filename();
    const auto r = run_process(TARNVALE_GEN_PATH, {"--from-images", c.images.string(), "--out", out.string()});
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& text : c.in_err) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    EXPECT_EQ(fs::exists(out / "client_portal.dat"), c.status == 0);
  }
  std::set<std::string> stored;
  for (const auto& [did, label] : read_labels(dir / "out" / "good" / "labels.csv")) {
    if (!label.image.empty()) stored.insert(label.image);
  }
  EXPECT_EQ(stored, std::set<std::string>{"stone.png"});
}

// With several workers the images are read out of order, but what cannot be
// stored is still warned about in the order of the paths, with the same
// words as on one thread, and the rest is stored.
TEST(FromImages, WarningsComeInPathOrderUnderAnyNumberOfJobs) {
  TempDir dir;
  const fs::path images = dir / "images";
  std::vector<std::string> expected_order;
  for (int i = 0; i < 12; ++i) {
    const fs::path path = images / fmt::format("stone/{:02}.png", i);
    if (i % 4 == 1) {
      fs::create_directories(path.parent_path());
      std::ofstream(path) << "not a PNG " << i;
      expected_order.push_back(fmt::format("Warning: skipped {}: ", path.string()));
    } else {
      write_png(path, draw(Kind::Photo, 16, 16, i), 16, 16);
    }
  }
  std::string first_err;
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(fmt::format("--jobs {}", jobs));
    const fs::path out = dir / fmt::format("out{}", jobs);
    const auto r = run_process(TARNVALE_GEN_PATH, {"--from-images", images.string(), "--out", out.string(), "--jobs", jobs});
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t from = 0;
    for (const std::string& warning : expected_order) {
      const std::size_t at = r.err.find(warning, from);
      ASSERT_NE(at, std::string::npos) << warning << " after " << from << " in\n" << r.err;
      from = at + warning.size();
    }
    EXPECT_EQ(static_cast<std::size_t>(std::count(r.err.begin(), r.err.end(), '\n')), expected_order.size()) << r.err;
    if (first_err.empty()) first_err = r.err;
    EXPECT_EQ(r.err, first_err);
    EXPECT_EQ(read_labels(out / "labels.csv").size(), read_labels(dir / "out1" / "labels.csv").size());
  }
}

}  // namespace
}  // namespace tarnvale
