#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "decoded_surface.hpp"
#include "tarnvale/dat/surface_classify.hpp"

namespace surface_dump {

// Advice for whoever keeps the table of hand-made category overrides: one
// line naming a better category for surfaces near a rule boundary, or a
// "none" line.
std::string_view suggest_override(tarnvale::SurfaceCategory category, std::uint32_t surface_type,
                                  const tarnvale::SurfaceStats& stats);

// Computes the statistics and category of the decoded surface and prints the
// whole report: identity, category, shape, flag word, statistics, suggestion.
void print_report(std::ostream& out, std::uint32_t did, const DecodedSurface& surface);

}  // namespace surface_dump
