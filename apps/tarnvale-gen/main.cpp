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

#include "archive_writer.hpp"
#include "image_world.hpp"
#include "manifest.hpp"
#include "revision.hpp"
#include "tarnvale/workbench/output/output_file.hpp"
#include "tarnvale/workbench/runtime/parallel_for.hpp"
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
  unsigned jobs = tarnvale::workbench::default_jobs();
};

// What --from-images works from: the rules, and the images that can be
// stored (read once on every core to choose their formats).
struct ImageInput {
  std::optional<std::vector<tarnvale_gen::LabelRule>> rules;
  std::vector<tarnvale_gen::ScannedImage> images;
};

RunResult<ImageInput> scan_image_input(const Options& options) {
  ImageInput input;
  if (options.label_rules) {
    auto read = tarnvale_gen::read_label_rules(*options.label_rules);
    if (!read) return std::unexpected(RunError(read.error()));
    input.rules = std::move(*read);
  }
  input.images = tarnvale_gen::scan_images(*options.image_dir, options.jobs);
  if (input.images.empty()) {
    return std::unexpected(RunError(fmt::format("no usable PNG image under {}", options.image_dir->string())));
  }
  return input;
}

// The archives are streamed into place as they are made (ArchiveWriter);
// the manifest and labels are written beside their names and renamed into
// place, so a failed run never leaves a truncated file that looks finished.
RunResult<void> write_pair(const Options& options, const std::optional<ImageInput>& input,
                           std::chrono::steady_clock::time_point started) {
  using tarnvale::testing::ArchiveWriter;
  const auto config = input ? tarnvale_gen::image_world_config() : tarnvale_gen::config_of(options.scale);
  const auto portal_path = options.out_dir / "client_portal.dat", cell_path = options.out_dir / "client_cell_1.dat";
  ArchiveWriter portal(portal_path, tarnvale_gen::portal_options(config, options.seed));
  ArchiveWriter cell(cell_path, tarnvale_gen::cell_options(config, options.seed));
  RunResult<tarnvale_gen::World> world =
      input ? tarnvale_gen::generate_image_world(input->images, input->rules, options.seed, options.jobs, portal, cell)
            : RunResult<tarnvale_gen::World>(tarnvale_gen::generate_world(options.scale, options.seed, portal, cell));
  if (!world) return std::unexpected(world.error());
  const auto portal_written = portal.finish();
  const auto cell_written = cell.finish();
  RunResult<void> written = tarnvale::workbench::write_file(options.out_dir / "manifest.txt", manifest_text(*world));
  if (written && input) {
    written = tarnvale::workbench::write_file(options.out_dir / "labels.csv", tarnvale_gen::labels_csv(*world));
  }
  if (!written) return written;

  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print("Wrote {} ({} entries, {} bytes) and {} ({} entries, {} bytes) in {:.1f} s\n", portal_path.string(),
             portal_written.entries, portal_written.bytes, cell_path.string(), cell_written.entries,
             cell_written.bytes, seconds);
  return {};
}

RunResult<void> run(const Options& options) {
  const auto started = std::chrono::steady_clock::now();
  std::optional<ImageInput> input;
  if (options.image_dir) {
    auto scanned = scan_image_input(options);
    if (!scanned) return std::unexpected(scanned.error());
    input = std::move(*scanned);
  }
  if (auto made = tarnvale::workbench::create_directory_tree(options.out_dir); !made) return made;
  try {
    return write_pair(options, input, started);
  } catch (const std::runtime_error& error) {  // an archive that could not be written
    return std::unexpected(RunError(error.what()));
  }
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
  app.add_option("--jobs", options.jobs,
                 "With --from-images: how many threads read and encode the images (default: the number of cores); "
                 "the archives are the same for any number")
      ->type_name("N")
      ->check(CLI::Range(1u, 1024u))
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
