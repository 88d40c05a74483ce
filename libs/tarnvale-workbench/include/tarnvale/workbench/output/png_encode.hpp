#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

// libdeflate's level for the image data: 1, its fastest.
inline constexpr int kPngCompressionLevel = 1;

// An RGBA8 image (rows top to bottom, 4 bytes a pixel) as the bytes of an
// 8-bit RGBA PNG file, or the encoder's reason why not (an image without
// pixels has no PNG form). The same pixels always give the same bytes.
std::expected<std::vector<unsigned char>, std::string> encode_png(std::span<const std::uint8_t> pixels,
                                                                  std::uint32_t width, std::uint32_t height);

// The image written as a PNG file; a failure to encode is "encode <path>"
// with the reason, a failure to write as write_file reports it.
tools::RunResult<void> write_png(const std::filesystem::path& path, std::span<const std::uint8_t> pixels,
                                 std::uint32_t width, std::uint32_t height);

}  // namespace tarnvale::workbench
