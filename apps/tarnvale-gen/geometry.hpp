#pragma once

#include <cstdint>
#include <vector>

#include "archive_sink.hpp"
#include "portal_ids.hpp"

namespace tarnvale_gen {

// The record of a graphics object: a box-like mesh of `polygons` quads whose
// drawing polygons use the given surfaces in turn (every third one
// double-sided), a physics section of its own, and BSP trees over both.
std::vector<std::uint8_t> gfx_obj_record(std::uint32_t id, const std::vector<std::uint32_t>& surfaces,
                                         std::uint32_t polygons);

// Writes a graphics object record; returns its identifier.
std::uint32_t add_gfx_obj(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids,
                          const std::vector<std::uint32_t>& surfaces, std::uint32_t polygons);

// Writes a setup model made of the given parts, with placements that carry
// animation hooks of several types, and a light. Returns its identifier.
std::uint32_t add_setup(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids,
                        const std::vector<std::uint32_t>& parts);

}  // namespace tarnvale_gen
