#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "image.hpp"
#include "texture_encoding.hpp"

namespace tarnvale_gen {

// What decides which formats can hold an image.
struct ImageTraits {
  bool opaque = true;         // every alpha 255
  bool binary_alpha = true;   // every alpha 0 or 255
  bool grey = true;           // red, green and blue equal in every pixel
  bool block_sized = false;   // both sides multiples of 8: two levels of whole 4 x 4 blocks
  std::size_t colours = 0;    // distinct RGBA colours, counted up to 65,537
  std::uint64_t key = 0;      // a hash of the image's path: its place in the mix of formats

  bool operator==(const ImageTraits&) const = default;
};

ImageTraits traits_of(const Image& image, std::string_view path);

// Whether the format stores the image without losing what it shows: size
// and colours; DXT loses detail by design and counts as holding any image
// of whole blocks with the right kind of alpha (none for DXT1).
bool can_hold(Format format, const ImageTraits& image);

// A format for every image, the same for the same images. Each image gets
// the format of its part of a client-like mix (most DXT, some P8, the rest
// uncompressed; grey images in A8 and CustomLscapeAlpha, alternately). Then,
// wherever the images allow it, enough of them move to another format they
// can hold for every colour format to appear at least once.
std::vector<Format> choose_formats(const std::vector<ImageTraits>& images);

}  // namespace tarnvale_gen
