#include "image_surfaces.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "texture_records.hpp"

namespace tarnvale_gen {
namespace {

namespace code = tarnvale::testing::format_code;
using tarnvale::testing::Lighting;
using tarnvale::testing::StoredFile;

// Surface flags.
constexpr std::uint32_t kImage = 0x2;
constexpr std::uint32_t kClipMap = 0x4;
constexpr std::uint32_t kTranslucent = 0x10;
constexpr std::uint32_t kLuminous = 0x40;

bool is_palettized(Format format) { return format.code == code::kP8 || format.code == code::kIndex16; }
bool is_dxt(Format format) {
  return format.code == code::kDxt1 || format.code == code::kDxt3 || format.code == code::kDxt5;
}

// The next smaller level for a palettized texture: the top-left pixel of
// every 2 x 2, so that the level has no colour its image lacks and the
// palette still holds it exactly.
Image half_size_sampled(const Image& image) {
  const std::uint32_t width = std::max(image.width / 2, 1u), height = std::max(image.height / 2, 1u);
  Image out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* from = &image.rgba[(std::size_t{2 * y} * image.width + 2 * x) * 4];
      std::copy_n(from, 4, &out.rgba[(std::size_t{y} * width + x) * 4]);
    }
  }
  return out;
}

// Three sizes where the quarter size is still a whole image of the format:
// whole 4 x 4 blocks for DXT, at least one pixel a side from sides of at
// least 4 otherwise; else two.
std::uint32_t level_count(std::uint32_t width, std::uint32_t height, Format format) {
  if (is_dxt(format)) return width % 16 == 0 && height % 16 == 0 ? 3 : 2;
  return std::min(width, height) >= 4 ? 3 : 2;
}

// A surface's flags and lighting.
struct Look {
  std::uint32_t flags;
  Lighting lighting;
};

// How a client draws an image: opaque as a plain image; with holes (alpha
// only 0 or 255: leaves, grates) alpha-tested; see-through (any other alpha:
// water, tinted glass) translucent by its mean transparency.
Look look_of(const Image& image) {
  bool opaque = true, holes_only = true;
  double alpha_sum = 0;
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
    opaque = opaque && image.rgba[i] == 255;
    holes_only = holes_only && (image.rgba[i] == 0 || image.rgba[i] == 255);
    alpha_sum += image.rgba[i];
  }
  if (opaque) return {kImage, {}};
  if (holes_only) return {kClipMap, {}};
  const double mean_alpha = alpha_sum / static_cast<double>(image.rgba.size() / 4) / 255.0;
  return {kImage | kTranslucent, {.translucency = static_cast<float>(1.0 - mean_alpha)}};
}

// The k-th surface on a shared texture (k >= 1), as a client reuses one
// texture for another version of a surface: the second one see-through
// where the first is not and the other way round, the third glowing.
Look variant_of(const Look& first, std::uint32_t k) {
  if (k % 2 == 0) return {first.flags | kLuminous, first.lighting};
  if ((first.flags & kTranslucent) != 0) return {first.flags & ~kTranslucent, {}};
  return {first.flags | kTranslucent, {.translucency = 0.5f}};
}

// The sizes of the image, full size first.
std::vector<Image> levels_of(Image full, const ImagePlan& plan) {
  std::vector<Image> levels;
  levels.push_back(std::move(full));
  while (levels.size() < plan.texture_ids.size()) {
    levels.push_back(is_palettized(plan.format) ? half_size_sampled(levels.back()) : half_size(levels.back()));
  }
  return levels;
}

}  // namespace

ImagePlan plan_image(const ScannedImage& image, std::string category, Format format, std::uint32_t surfaces,
                     IdAllocator& ids) {
  ImagePlan plan{&image, std::move(category), format, {}, {}, ids.surface_texture(), {}};
  for (std::uint32_t k = 0; k < level_count(image.width, image.height, format); ++k) {
    plan.texture_ids.push_back(ids.texture());
    if (is_palettized(format)) plan.palette_ids.push_back(ids.palette());
  }
  for (std::uint32_t k = 0; k < surfaces; ++k) plan.surface_ids.push_back(ids.surface());
  return plan;
}

std::expected<std::vector<StoredFile>, std::string> image_files(const ImagePlan& plan) {
  const ScannedImage& scanned = *plan.image;
  auto full = read_source_image(scanned.source);
  if (!full) return std::unexpected(fmt::format("cannot read {} again: {}", scanned.source.file.string(), full.error()));
  if (full->width != scanned.width || full->height != scanned.height ||
      traits_of(*full, scanned.source.path) != scanned.traits) {
    return std::unexpected(fmt::format("{} changed while the archives were made", scanned.source.file.string()));
  }
  const Look first = look_of(*full);
  const std::vector<Image> levels = levels_of(std::move(*full), plan);

  std::vector<StoredFile> files;
  tarnvale::testing::SurfaceTextureRecord chain;
  chain.id = plan.surface_texture_id;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const std::optional<std::uint32_t> palette =
        plan.palette_ids.empty() ? std::nullopt : std::optional(plan.palette_ids[k]);
    for (StoredFile& file :
         texture_files(plan.texture_ids[k], palette, levels[levels.size() - 1 - k], plan.format, Fidelity::Exact)) {
      files.push_back(std::move(file));
    }
    chain.textures.push_back(plan.texture_ids[k]);
  }
  files.push_back(tarnvale::testing::store_file(chain.id, chain.bytes(), false));
  for (std::uint32_t k = 0; k < plan.surface_ids.size(); ++k) {
    const Look look = k == 0 ? first : variant_of(first, k);
    files.push_back(tarnvale::testing::store_file(
        plan.surface_ids[k], tarnvale::testing::textured_surface(look.flags, chain.id, 0, look.lighting), false));
  }
  return files;
}

std::vector<GeneratedSurface> planned_surfaces(const ImagePlan& plan) {
  std::vector<GeneratedSurface> surfaces;
  for (const std::uint32_t id : plan.surface_ids) {
    surfaces.push_back({id, std::nullopt, plan.format.name, plan.image->width, plan.image->height,
                        plan.image->source.path, plan.category});
  }
  return surfaces;
}

}  // namespace tarnvale_gen
