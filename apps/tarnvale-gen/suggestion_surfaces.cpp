#include "suggestion_surfaces.hpp"

#include "texture_records.hpp"

namespace tarnvale_gen {
namespace {

constexpr std::uint32_t kSolid = 0x1;
constexpr std::uint32_t kTranslucent = 0x10;

struct Case {
  std::uint32_t surface_type;
  std::uint32_t argb;
  std::string_view suggested;
};

// Colours picked against the classification rules; a solid colour has no
// variance, so only its hue, saturation and luminance decide.
constexpr Case kCases[] = {
    // Blue-grey, saturation 0.25: too saturated for stone, no other rule fits.
    {kSolid, 0xFF738099, "stone"},
    // Olive, hue 58, saturation 0.40, luminance 0.47: just past the earthy hues.
    {kSolid, 0xFF807E4D, "dirt"},
    // Translucent saturated red, hue 355: no rule takes it.
    {kTranslucent, 0xFFC81E2D, "cloth"},
    // Uniform near-white: classified as snow.
    {kSolid, 0xFFECECF0, "generic"},
};

}  // namespace

std::vector<SuggestionSurface> add_suggestion_surfaces(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids) {
  std::vector<SuggestionSurface> surfaces;
  for (const Case& c : kCases) {
    const std::uint32_t id = ids.surface();
    portal.add(id, tarnvale::testing::solid_surface(c.surface_type, c.argb));
    surfaces.push_back({id, c.suggested});
  }
  return surfaces;
}

}  // namespace tarnvale_gen
