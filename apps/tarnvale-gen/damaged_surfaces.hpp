#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "archive_sink.hpp"
#include "portal_ids.hpp"

namespace tarnvale_gen {

// A surface written so that decoding it fails, and why, in one word:
//   missing-texture     its SurfaceTexture names a Texture the archive lacks
//   missing-palette     a P8 texture whose palette the archive lacks
//   short-source        a texture with fewer source bytes than its size needs
//   unsupported-format  R5G6B5, a named format the library does not convert
//   unknown-format      format code 22, which names no format at all
//   oversized-dxt       a DXT1 texture of 65535 x 65535 pixels with a few blocks of data
//   truncated-surface   the Surface record itself ends early
struct DamagedSurface {
  std::uint32_t id;
  std::string_view reason;
};

// Writes one surface of each kind of damage, with whatever records it
// needs; what it is missing stays missing.
std::vector<DamagedSurface> add_damaged_surfaces(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids);

}  // namespace tarnvale_gen
