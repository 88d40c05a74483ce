// Writes a synthetic portal archive and cell archive that look like a
// client's: textured and solid surfaces drawn to look like their materials,
// a shared pool of graphics objects and setup models, a settled region of
// landblocks with towns and building interiors, dungeons, and a little
// deliberate damage for the tools' failure paths. Deterministic for a seed.
// With --from-images, the textures are real images instead, and the pair
// comes with the category each surface's image is labelled with. With
// --revise, a later version of an existing pair, as a client update leaves
// it, and the truth of what changed.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "image_world.hpp"
#include "manifest.hpp"
#include "revision.hpp"
#include "tarnvale/workbench/output/output_file.hpp"
#include "world.hpp"

namespace {

using tarnvale::tools::RunError;
using tarnvale::tools::RunResult;

struct Options {
  std::filesystem::path out_dir;
  std::uint64_t seed = 1;
  tarnvale_gen::Scale scale = tarnvale_gen::Scale::Small;
  std::optional<std::filesystem::path> image_dir;
  std::optional<std::filesystem::path> label_rules;
  std::optional<std::filesystem::path> revise;
};

RunResult<void> write_archive(const std::filesystem::path& path, const tarnvale::testing::BuiltArchive& archive) {
  return tarnvale::workbench::write_file(path, std::span(archive.bytes.data(), archive.bytes.size()));
}

// The pair drawn by the generator, or made from the images.
RunResult<tarnvale_gen::World> build_world(const Options& options) {
  if (!options.image_dir) return tarnvale_gen::generate_world(options.scale, options.seed);
  std::optional<std::vector<tarnvale_gen::LabelRule>> rules;
  if (options.label_rules) {
    auto read = tarnvale_gen::read_label_rules(*options.label_rules);
    if (!read) return std::unexpected(RunError(read.error()));
    rules = std::move(*read);
  }
  const auto images = tarnvale_gen::read_source_images(*options.image_dir);
  if (images.empty()) {
    return std::unexpected(RunError(fmt::format("no usable PNG image under {}", options.image_dir->string())));
  }
  return tarnvale_gen::generate_image_world(images, rules, options.seed);
}

// Every file is written beside its name and renamed into place, so a failed
// run never leaves a truncated archive that looks finished.
RunResult<void> run(const Options& options) {
  const auto started = std::chrono::steady_clock::now();
  auto world = build_world(options);
  if (!world) return std::unexpected(world.error());
  if (auto made = tarnvale::workbench::create_directory_tree(options.out_dir); !made) return made;
  const auto portal = world->portal.build();
  const auto cell = world->cell.build();
  const auto portal_path = options.out_dir / "client_portal.dat", cell_path = options.out_dir / "client_cell_1.dat";
  RunResult<void> written = write_archive(portal_path, portal);
  if (written) written = write_archive(cell_path, cell);
  if (written) written = tarnvale::workbench::write_file(options.out_dir / "manifest.txt", manifest_text(*world));
  if (written && options.image_dir) {
    written = tarnvale::workbench::write_file(options.out_dir / "labels.csv", tarnvale_gen::labels_csv(*world));
  }
  if (!written) return written;

  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print("Wrote {} ({} entries, {} bytes) and {} ({} entries, {} bytes) in {:.1f} s\n", portal_path.string(),
             portal.file_offsets.size(), portal.bytes.size(), cell_path.string(), cell.file_offsets.size(),
             cell.bytes.size(), seconds);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  using tarnvale_gen::Scale;
  CLI::App app("Writes a synthetic portal archive (client_portal.dat), cell archive (client_cell_1.dat) and a "
               "manifest.txt naming what is worth trying in them, damaged records included.",
               "tarnvale-gen");
  Options options;
  app.add_option("--out", options.out_dir, "Directory to write the archives into")->required();
  app.add_option("--seed", options.seed, "Seed for the generated content")->capture_default_str();
  auto* scale =
      app.add_option("--scale", options.scale,
                     "small: a demo pair of about 50 surfaces and a few tens of landblocks, in well under a second; "
                     "large: about 5,000 surfaces (one of 4096x4096) and 4,600 landblocks, in about half a minute")
          ->transform(CLI::CheckedTransformer(std::map<std::string, Scale>{{"small", Scale::Small},
                                                                          {"large", Scale::Large}}))
          ->default_str("small");
  auto* from_images =
      app.add_option("--from-images", options.image_dir,
                     "Make the textures from the PNG images under this directory instead of drawing them, and write "
                     "labels.csv (did,category,image) beside the archives")
          ->excludes(scale);
  app.add_option("--labels", options.label_rules,
                 "With --from-images: a CSV of pattern,category rules; the first glob that matches an image's path "
                 "under the directory gives its category (default: its first directory)")
      ->needs(from_images);
  app.add_option("--revise", options.revise,
                 "Write a later version of the pair in this directory instead, as a client update leaves it (edited, "
                 "new, removed, moved surfaces and changed flags), with revision.csv (did,change,moved_from) telling "
                 "what a survey against the earlier version must report")
      ->type_name("PAIR_DIR")
      ->excludes(scale)
      ->excludes(from_images);
  CLI11_PARSE(app, argc, argv);

  auto ran = options.revise ? tarnvale_gen::revise_pair(*options.revise, options.out_dir, options.seed) : run(options);
  if (!ran) {
    fmt::print(stderr, "{}", tarnvale::tools::render_run_error(ran.error()));
    return 1;
  }
  return 0;
}
