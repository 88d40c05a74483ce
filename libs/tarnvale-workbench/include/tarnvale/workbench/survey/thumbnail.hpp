#pragma once

#include <cstdint>
#include <string>

#include "tarnvale/workbench/output/rgba_image.hpp"
#include "tarnvale/dat/surface_decode.hpp"

namespace tarnvale::workbench {

// The longest side of a thumbnail, and the side of a solid colour's square.
inline constexpr std::uint32_t kThumbnailEdge = 128;
inline constexpr std::uint32_t kSolidSwatchEdge = 16;

// Thumbnails live in this directory of a survey, one PNG file per surface
// named after its identifier ("0x0800ABCD.png").
inline constexpr const char* kThumbnailDirectory = "thumbs";
std::string thumbnail_file_name(std::uint32_t did);

// A small picture of a surface: a solid colour as a 16x16 square; a
// texture with its longer side above 128 box-filtered down to 128, aspect
// kept; a smaller texture as it is.
RgbaImage make_thumbnail(const DecodedSurface& surface);

// Box filter to the given size: each output pixel is the average of the
// source pixels it covers (every source pixel is covered once). Colours are
// weighted by their alpha so that transparent pixels do not darken the edge
// of what is visible.
RgbaImage box_filter(const DecodedSurface& surface, std::uint32_t width, std::uint32_t height);

}  // namespace tarnvale::workbench
