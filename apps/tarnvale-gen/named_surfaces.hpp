#pragma once

#include <cstdint>
#include <vector>

#include "archive_sink.hpp"
#include "portal_ids.hpp"
#include "surfaces.hpp"

namespace tarnvale_gen {

// Writes the surfaces the manifest names: the big showcase textures first
// (the very first is the showcase surface), then every material in a
// different pixel format at the given size, so that every format and every
// category the classifier produces occurs, then four solid colours.
std::vector<GeneratedSurface> add_named_surfaces(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids,
                                                 const std::vector<SurfacePlan>& showcase, std::uint32_t edge,
                                                 std::uint64_t seed);

}  // namespace tarnvale_gen
