#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnvale::testing {

// A PNG file decoded to RGBA8, rows top to bottom.
struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const { return pixels.data() + (std::size_t{y} * width + x) * 4; }
};

// The file read and decoded, or libspng's reason why not.
std::expected<PngImage, std::string> read_png(const std::filesystem::path& path);

}  // namespace tarnvale::testing
