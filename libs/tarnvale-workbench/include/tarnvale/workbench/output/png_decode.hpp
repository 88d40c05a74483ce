#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "tarnvale/workbench/output/rgba_image.hpp"

namespace tarnvale::workbench {

// A PNG file read and decoded to RGBA8 (any bit depth and colour type), or
// the reason why not: the operating system's for a file that cannot be
// opened, libspng's for one that is not a whole PNG. Images wider or higher
// than max_side are refused before their pixels are allocated.
std::expected<RgbaImage, std::string> read_png(const std::filesystem::path& path, std::uint32_t max_side = 1u << 14);

}  // namespace tarnvale::workbench
