#include "format_choice.hpp"

#include <optional>
#include <unordered_set>

namespace tarnvale_gen {
namespace {

constexpr std::size_t kColourCountCap = 65537;

// FNV-1a: a hash that is the same on every machine and in every run.
std::uint64_t path_hash(std::string_view path) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const unsigned char c : path) hash = (hash ^ c) * 0x100000001B3ull;
  return hash;
}

bool same_format(Format a, Format b) { return a.code == b.code; }

// The format of the image's part of the mix, before every format is made to
// appear: of ten images, six in DXT where their size allows, two in P8
// where their colours fit, the rest uncompressed.
Format mixed_format(const ImageTraits& image) {
  const std::uint64_t slot = image.key % 10;
  if (slot < 6 && image.block_sized) return image.opaque ? kDxt1 : image.binary_alpha ? kDxt3 : kDxt5;
  if (slot < 8 && image.colours <= 256) return kP8;
  if (!image.opaque) return kA8R8G8B8;
  if (slot == 9 && can_hold(kIndex16, image) && image.colours > 256) return kIndex16;
  return slot % 2 == 0 ? kR8G8B8 : kLscapeR8G8B8;
}

// The colour formats every archive of enough images should show.
constexpr Format kCovered[] = {kR8G8B8, kA8R8G8B8, kLscapeR8G8B8, kP8, kIndex16, kDxt1, kDxt3, kDxt5};
constexpr std::size_t kNone = std::size(kCovered);

// Gives every covered format an image of its own that can hold it, as far
// as the images allow: a bipartite matching by augmenting paths, trying for
// each format the images already in it first, then the others in order,
// the grey ones (kept for the grey formats) last.
class CoverageMatching {
 public:
  CoverageMatching(const std::vector<ImageTraits>& images, const std::vector<Format>& chosen)
      : owner_(images.size(), kNone) {
    for (std::size_t f = 0; f < kNone; ++f) {
      for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t i = 0; i < images.size(); ++i) {
          const bool already = same_format(chosen[i], kCovered[f]);
          const bool grey = images[i].grey && images[i].opaque;
          const int wanted = already ? 0 : grey ? 2 : 1;
          if (wanted == pass && can_hold(kCovered[f], images[i])) candidates_[f].push_back(i);
        }
      }
    }
    for (std::size_t f = 0; f < kNone; ++f) {
      std::vector<bool> visited(images.size(), false);
      augment(f, visited);
    }
  }

  // The covered format the image was matched to, if any.
  std::optional<Format> format_of(std::size_t image) const {
    if (owner_[image] == kNone) return std::nullopt;
    return kCovered[owner_[image]];
  }

 private:
  bool augment(std::size_t format, std::vector<bool>& visited) {
    for (const std::size_t i : candidates_[format]) {
      if (visited[i]) continue;
      visited[i] = true;
      if (owner_[i] == kNone || augment(owner_[i], visited)) {
        owner_[i] = format;
        return true;
      }
    }
    return false;
  }

  std::vector<std::size_t> owner_;  // image -> covered format index, or kNone
  std::vector<std::size_t> candidates_[kNone];
};

}  // namespace

ImageTraits traits_of(const Image& image, std::string_view path) {
  ImageTraits traits;
  traits.key = path_hash(path);
  traits.block_sized = image.width % 8 == 0 && image.height % 8 == 0;
  std::unordered_set<std::uint32_t> colours;
  const std::size_t n = std::size_t{image.width} * image.height;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = &image.rgba[4 * i];
    traits.opaque = traits.opaque && p[3] == 255;
    traits.binary_alpha = traits.binary_alpha && (p[3] == 0 || p[3] == 255);
    traits.grey = traits.grey && p[0] == p[1] && p[1] == p[2];
    if (colours.size() < kColourCountCap) {
      colours.insert(std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]);
    }
  }
  traits.colours = colours.size();
  return traits;
}

bool can_hold(Format format, const ImageTraits& image) {
  namespace code = tarnvale::testing::format_code;
  switch (format.code) {
    case code::kR8G8B8:
    case code::kCustomLscapeR8G8B8: return image.opaque;
    case code::kA8R8G8B8: return true;
    case code::kA8:
    case code::kCustomLscapeAlpha: return image.opaque && image.grey;
    case code::kP8: return image.colours <= 256;
    case code::kIndex16: return image.colours <= 65536;
    case code::kDxt1: return image.block_sized && image.opaque;
    case code::kDxt3:
    case code::kDxt5: return image.block_sized && !image.opaque;
    default: return false;
  }
}

std::vector<Format> choose_formats(const std::vector<ImageTraits>& images) {
  std::vector<Format> chosen;
  bool next_grey_in_a8 = true;
  for (const ImageTraits& image : images) {
    if (image.opaque && image.grey) {
      chosen.push_back(next_grey_in_a8 ? kA8 : kLscapeAlpha);
      next_grey_in_a8 = !next_grey_in_a8;
    } else {
      chosen.push_back(mixed_format(image));
    }
  }
  const CoverageMatching coverage(images, chosen);
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (const auto format = coverage.format_of(i)) chosen[i] = *format;
  }
  return chosen;
}

}  // namespace tarnvale_gen
