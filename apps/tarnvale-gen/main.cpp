// Writes a synthetic portal archive and cell archive that look like a
// client's: textured and solid surfaces drawn to look like their materials,
// a shared pool of graphics objects and setup models, a settled region of
// landblocks with towns and building interiors, dungeons, and a little
// deliberate damage for the tools' failure paths. Deterministic for a seed.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "manifest.hpp"
#include "world.hpp"

int main(int argc, char** argv) {
  using tarnvale_gen::Scale;
  CLI::App app("Writes a synthetic portal archive (client_portal.dat), cell archive (client_cell_1.dat) and a "
               "manifest.txt naming what is worth trying in them, damaged records included.",
               "tarnvale-gen");
  std::filesystem::path out_dir;
  std::uint64_t seed = 1;
  Scale scale = Scale::Small;
  app.add_option("--out", out_dir, "Directory to write the archives into")->required();
  app.add_option("--seed", seed, "Seed for the generated content")->capture_default_str();
  app.add_option("--scale", scale,
                 "small: a demo pair of about 50 surfaces and a few tens of landblocks, in well under a second; "
                 "large: about 5,000 surfaces (one of 4096x4096) and 4,600 landblocks, in about half a minute")
      ->transform(CLI::CheckedTransformer(std::map<std::string, Scale>{{"small", Scale::Small}, {"large", Scale::Large}}))
      ->default_str("small");
  CLI11_PARSE(app, argc, argv);

  const auto started = std::chrono::steady_clock::now();
  std::filesystem::create_directories(out_dir);
  const tarnvale_gen::World world = tarnvale_gen::generate_world(scale, seed);
  const auto portal = world.portal.build();
  const auto cell = world.cell.build();
  portal.write(out_dir / "client_portal.dat");
  cell.write(out_dir / "client_cell_1.dat");
  std::ofstream(out_dir / "manifest.txt") << tarnvale_gen::manifest_text(world);

  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fmt::print("Wrote {} ({} entries, {} bytes) and {} ({} entries, {} bytes) in {:.1f} s\n",
             (out_dir / "client_portal.dat").string(), portal.file_offsets.size(), portal.bytes.size(),
             (out_dir / "client_cell_1.dat").string(), cell.file_offsets.size(), cell.bytes.size(), seconds);
  return 0;
}
