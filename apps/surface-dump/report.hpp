#pragma once

#include <cstdint>
#include <iosfwd>

#include "tarnvale/dat/surface_decode.hpp"

namespace surface_dump {

// Computes the statistics, category and suggestion of the decoded surface
// and prints the whole report: identity, category, shape, flag word,
// statistics, suggestion.
void print_report(std::ostream& out, std::uint32_t did, const tarnvale::DecodedSurface& surface);

}  // namespace surface_dump
