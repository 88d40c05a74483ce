#pragma once

// A portal archive of twins and look-alikes, for groups of identical
// pictures and what a reviewer's decisions teach: one 8 x 8 picture stored
// as A8R8G8B8, as R8G8B8 (opaque, so the same pixels) and shared by a second
// Surface under other flags; the picture with one pixel changed; another
// picture; and a Surface whose texture is missing.

#include <cstdint>
#include <filesystem>

namespace tarnvale::testing::twins {

inline constexpr std::uint32_t kArgb = 0x08000001;      // A8R8G8B8 of the picture
inline constexpr std::uint32_t kRgb = 0x08000002;       // R8G8B8 of the same pixels
inline constexpr std::uint32_t kShared = 0x08000003;    // kArgb's SurfaceTexture under other flags
inline constexpr std::uint32_t kOnePixel = 0x08000004;  // one pixel changed
inline constexpr std::uint32_t kOther = 0x08000005;     // another picture
inline constexpr std::uint32_t kBroken = 0x08000006;    // its texture is missing

void write_twin_archive(const std::filesystem::path& path);

}  // namespace tarnvale::testing::twins
