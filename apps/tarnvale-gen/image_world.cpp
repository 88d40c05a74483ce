#include "image_world.hpp"

#include <atomic>
#include <iostream>

#include <fmt/format.h>

#include "format_choice.hpp"
#include "image_surfaces.hpp"
#include "ordered_work.hpp"
#include "scale_config.hpp"
#include "tarnvale/workbench/runtime/progress_line.hpp"

namespace tarnvale_gen {
namespace {

// Colours a client keeps as plain solid surfaces: black, white, a mid grey
// and a sky blue, packed 0xAARRGGBB.
constexpr std::uint32_t kSolidColours[] = {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFF87CEEB};
constexpr std::uint32_t kSolidType = 0x1;

// How many surfaces share an image's texture: three for one image in
// sixteen, two for one in eight, one otherwise, by another part of the
// path's hash than the one that picks its format.
std::uint32_t surfaces_sharing(const ImageTraits& traits) {
  const std::uint64_t slot = (traits.key >> 32) % 16;
  return slot == 0 ? 3 : slot <= 2 ? 2 : 1;
}

// The first surface of the image with the most pixels: the objects that
// stand on the scanned landblock draw it.
std::uint32_t largest_image_surface(const World& world) {
  const GeneratedSurface* largest = &world.surfaces.front();
  for (const GeneratedSurface& s : world.surfaces) {
    if (std::uint64_t{s.width} * s.height > std::uint64_t{largest->width} * largest->height) largest = &s;
  }
  return largest->id;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

// Reads and encodes the images on `jobs` threads, a few of them ahead of the
// one being written, and adds their records to the portal in plan order.
// The first image (in that order) that fails ends it.
tarnvale::tools::RunResult<void> store_images(const std::vector<ImagePlan>& plans, unsigned jobs,
                                             tarnvale::testing::ArchiveSink& portal) {
  using Files = std::expected<std::vector<tarnvale::testing::StoredFile>, std::string>;
  tarnvale::workbench::ProgressLine progress(std::cerr, tarnvale::workbench::ProgressLine::stderr_is_terminal(),
                                            "images stored", plans.size());
  std::optional<std::string> failure;
  std::atomic<bool> failed{false};  // spares the workers the images after a failure
  produce_in_order(
      plans.size(), jobs, kImagesAheadPerJob * jobs,
      [&](std::size_t i) { return failed ? Files{} : image_files(plans[i]); },
      [&](std::size_t, Files files) {
        if (failure) return;
        if (!files) {
          failure = std::move(files.error());
          failed = true;
          return;
        }
        for (tarnvale::testing::StoredFile& file : *files) portal.add_stored(std::move(file));
        progress.advance();
      });
  if (failure) return std::unexpected(tarnvale::tools::RunError(*failure));
  return {};
}

}  // namespace

ScaleConfig image_world_config() { return config_of(Scale::Small); }

tarnvale::tools::RunResult<World> generate_image_world(const std::vector<ScannedImage>& images,
                                                       const std::optional<std::vector<LabelRule>>& rules,
                                                       std::uint64_t seed, unsigned jobs,
                                                       tarnvale::testing::ArchiveSink& portal,
                                                       tarnvale::testing::ArchiveSink& cell) {
  const ScaleConfig config = image_world_config();
  World world{portal, cell};
  IdAllocator ids;

  std::vector<ImageTraits> traits;
  for (const ScannedImage& image : images) traits.push_back(image.traits);
  const std::vector<Format> formats = choose_formats(traits);

  std::vector<ImagePlan> plans;
  std::vector<std::uint32_t> surface_ids;
  for (std::size_t i = 0; i < images.size(); ++i) {
    plans.push_back(plan_image(images[i], category_of(images[i].source.path, rules), formats[i],
                               surfaces_sharing(traits[i]), ids));
    const std::vector<std::uint32_t>& group = plans.back().surface_ids;
    if (group.size() > 1) world.shared.push_back(group);
    surface_ids.insert(surface_ids.end(), group.begin(), group.end());
    for (GeneratedSurface& surface : planned_surfaces(plans.back())) world.surfaces.push_back(std::move(surface));
  }
  if (auto stored = store_images(plans, jobs, portal); !stored) return std::unexpected(std::move(stored.error()));

  world.showcase_surface = largest_image_surface(world);
  for (const std::uint32_t colour : kSolidColours) {
    world.surfaces.push_back(add_solid_surface(portal, ids, {kSolidType, colour}));
    surface_ids.push_back(world.surfaces.back().id);
  }
  world.surface_count = static_cast<std::uint32_t>(world.surfaces.size());
  place_surfaces(world, ids, config, surface_ids, Random(seed), Damage::None);
  return world;
}

std::string labels_csv(const World& world) {
  std::string text = "did,category,image\n";
  for (const GeneratedSurface& s : world.surfaces) {
    text += fmt::format("0x{:08X},{},{}\n", s.id, csv_field(s.category), csv_field(s.image));
  }
  return text;
}

}  // namespace tarnvale_gen
