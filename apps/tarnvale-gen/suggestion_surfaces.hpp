#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "archive_sink.hpp"
#include "portal_ids.hpp"

namespace tarnvale_gen {

// A surface whose report suggests overriding its category, and the category
// suggested: "stone", "dirt" and "cloth" for the three grey zones of Generic,
// "generic" for a perfectly uniform surface classified as Snow.
struct SuggestionSurface {
  std::uint32_t id;
  std::string_view suggested;
};

// Writes one solid-colour surface for each suggestion the report can make.
std::vector<SuggestionSurface> add_suggestion_surfaces(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids);

}  // namespace tarnvale_gen
