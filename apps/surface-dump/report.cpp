/*
 * Prints the readable summary of one decoded surface. The assessment is computed here from the
 * pixels, then identity, shape, flag word, statistics and the suggested override are written as
 * labelled lines.
 */
#include "report.hpp"

#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "tarnvale/dat/surface_assessment.hpp"

namespace surface_dump {

using tarnvale::SurfaceStats;

void print_report(std::ostream& out, std::uint32_t did, const tarnvale::DecodedSurface& surface) {
  const tarnvale::SurfaceAssessment assessment = tarnvale::assess_surface(surface);
  const SurfaceStats& stats = assessment.stats;
  const auto& mean = stats.mean_rgb;
  const auto& dev = stats.std_rgb;
  // Labels are padded to 19 columns so that the values line up.
  fmt::print(out, "Surface DID:       0x{:08X}\n", did);
  fmt::print(out, "Category (heuristic): {}\n", tarnvale::category_name(assessment.category));
  fmt::print(out, "Solid:             {}\n", surface.solid);
  fmt::print(out, "Dimensions:        {}x{}\n", surface.width, surface.height);
  // The alternate form prints a lower-case 0x prefix, so a word with the Additive and Base1ClipMap
  // bits reads 0x10004 against the legend below.
  fmt::print(out, "surface_type:      {:#x}\n", surface.surface_type);
  fmt::print(out, "                   (Translucent=0x10, Luminous=0x40, Base1ClipMap=0x4,\n");
  fmt::print(out, "                    Additive=0x10000, Diffuse=0x20)\n");
  fmt::print(out, "--- SurfaceStats ---\n");
  // Channel means and deviations are printed to four decimals, the luminance variance to six.
  fmt::print(out, "Mean RGB:          ({:.4f}, {:.4f}, {:.4f})\n", mean[0], mean[1], mean[2]);
  fmt::print(out, "Std dev:           ({:.4f}, {:.4f}, {:.4f})\n", dev[0], dev[1], dev[2]);
  fmt::print(out, "Luminance:         {:.4f}\n", stats.luminance);
  fmt::print(out, "Variance (lum):    {:.6f}\n", stats.luminance_variance);
  // The hue is printed to one decimal with a degree sign.
  fmt::print(out, "Dominant hue:      {:.1f}°\n", stats.dominant_hue);
  fmt::print(out, "Saturation:        {:.4f}\n", stats.saturation);
  fmt::print(out, "--- Suggested override ---\n");
  fmt::print(out, "{}\n", assessment.suggestion.text);
}

}  // namespace surface_dump
