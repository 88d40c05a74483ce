#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "output/rgba_image.hpp"

namespace tarnvale::testing {

// A PNG file read and decoded to RGBA8, or libspng's reason why not.
std::expected<workbench::RgbaImage, std::string> read_png(const std::filesystem::path& path);

}  // namespace tarnvale::testing
