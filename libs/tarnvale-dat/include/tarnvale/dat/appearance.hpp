#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnvale {

// What a surface looks like, as a fixed-length vector: two surfaces that
// look alike lie close together, whatever their sizes and stored formats.
//
// The image is first resampled to a fixed grid of kAppearanceGrid cells a
// side (a box filter when it is larger, each pixel repeated when smaller),
// colours weighted by alpha, so that the same picture at another size lands
// on nearly the same grid. From the grid come, each block scaled so that
// plain Euclidean distance weighs them as intended:
// - colour: a soft histogram of the cells in OKLab (4 x 4 x 4 bins,
//   square-rooted so that distance between histograms is their Hellinger
//   distance), and the mean and deviation of L, a and b;
// - texture: at two scales (the grid halved once and twice: an eighth and a
//   quarter of the picture's side, which every picture of 8 pixels or more
//   has whatever its size), the energy of
//   the band between one scale and the next and the mean horizontal and
//   vertical differences of lightness, wrapping round as tiled textures do,
//   each compressed so that faint and busy textures both tell apart;
// - coverage: the mean alpha and the share of cells that are mostly
//   transparent (leaves, fences).
// Only basic arithmetic on doubles in a fixed order is used, rounded to
// float at the end, so the vector is the same on every machine and thread.
inline constexpr std::size_t kAppearanceGrid = 16;
inline constexpr std::size_t kAppearanceLength = 64 + 6 + 6 + 2;
using AppearanceDescriptor = std::array<float, kAppearanceLength>;

// The descriptor of the first width * height pixels of an RGBA8 buffer (rows
// top to bottom, bytes R, G, B, A). An empty image, or a buffer too short
// for its size, gives all zeros.
AppearanceDescriptor describe_appearance(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                         std::uint32_t height);

// Euclidean distance between two descriptors: 0 for identical pictures.
float appearance_distance(const AppearanceDescriptor& a, const AppearanceDescriptor& b);

}  // namespace tarnvale
