#include "image_surfaces.hpp"

#include <algorithm>

#include "texture_records.hpp"

namespace tarnvale_gen {
namespace {

namespace code = tarnvale::testing::format_code;
using tarnvale::testing::Lighting;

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
std::uint32_t level_count(const Image& image, Format format) {
  if (is_dxt(format)) return image.width % 16 == 0 && image.height % 16 == 0 ? 3 : 2;
  return std::min(image.width, image.height) >= 4 ? 3 : 2;
}

bool has_alpha(const Image& image) {
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
    if (image.rgba[i] != 255) return true;
  }
  return false;
}

// The surfaces after the first on a shared texture: as a client reuses one
// texture for a see-through or a glowing version of a surface.
struct Variant {
  std::uint32_t flags;
  Lighting lighting;
};
constexpr Variant kVariants[] = {{kTranslucent, {.translucency = 0.5f}}, {kLuminous, {.luminosity = 1.0f}}};

}  // namespace

std::vector<GeneratedSurface> add_image_surfaces(tarnvale::testing::ArchiveBuilder& portal, IdAllocator& ids,
                                                 const ImagePlan& plan) {
  const Image& full = plan.source->image;
  std::vector<Image> levels{full};
  for (std::uint32_t k = 1; k < level_count(full, plan.format); ++k) {
    levels.push_back(is_palettized(plan.format) ? half_size_sampled(levels.back()) : half_size(levels.back()));
  }
  tarnvale::testing::SurfaceTextureRecord chain;
  chain.id = ids.surface_texture();
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    chain.textures.push_back(add_texture(portal, ids, *level, plan.format, Fidelity::Exact));
  }
  portal.add(chain.id, chain.bytes());

  const std::uint32_t layout = has_alpha(full) ? kClipMap : kImage;
  std::vector<GeneratedSurface> surfaces;
  for (std::uint32_t k = 0; k < plan.surfaces; ++k) {
    const Variant variant = k == 0 ? Variant{0, {}} : kVariants[(k - 1) % std::size(kVariants)];
    GeneratedSurface surface{ids.surface(), std::nullopt, plan.format.name, full.width, full.height,
                             plan.source->path, plan.category};
    portal.add(surface.id, tarnvale::testing::textured_surface(layout | variant.flags, chain.id, 0, variant.lighting));
    surfaces.push_back(std::move(surface));
  }
  return surfaces;
}

}  // namespace tarnvale_gen
