/*
 * Builds a small portal archive for duplicate-picture tests, in which one 8 x 8 gradient is stored
 * as several Texture variants and six Surface records point at them. picture() makes the RGBA
 * pixels. stored() turns them into the byte layout that the chosen format keeps. add_texture()
 * writes Texture 0x060000nn together with a SurfaceTexture 0x050000nn that names it.
 * write_twin_archive() then links each Surface to one of those SurfaceTextures and writes the
 * whole archive once.
 */
#include "twin_archive.hpp"

#include <vector>

#include "archive_builder.hpp"
#include "texture_records.hpp"

namespace tarnvale::testing::twins {

namespace {

// An opaque 8 x 8 picture: a diagonal gradient.
std::vector<std::uint8_t> picture() {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 8; ++y) {
    // Each pixel is (20x, 20y, 90, 255). Since x and y stop at 7, red and green reach at most 140,
    // and alpha 255 means R8G8B8 loses nothing.
    for (int x = 0; x < 8; ++x) rgba.insert(rgba.end(), {std::uint8_t(20 * x), std::uint8_t(20 * y), 90, 255});
  }
  return rgba;
}

Bytes stored(const std::vector<std::uint8_t>& rgba, std::uint32_t format) {
  Bytes out;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // Each pixel is written reversed as B, G, R, with alpha added only for A8R8G8B8. So 64 pixels
    // give 192 bytes as R8G8B8 and 256 bytes as A8R8G8B8.
    out.insert(out.end(), {rgba[i + 2], rgba[i + 1], rgba[i]});  // B, G, R
    if (format == format_code::kA8R8G8B8) out.push_back(rgba[i + 3]);
  }
  return out;
}

// Texture 0x060000nn in a SurfaceTexture 0x050000nn of its own.
void add_texture(ArchiveBuilder& portal, std::uint32_t n, const std::vector<std::uint8_t>& rgba, std::uint32_t format) {
  portal.add(0x06000000 + n,
             TextureRecord{.id = 0x06000000 + n, .width = 8, .height = 8, .format = format, .source = stored(rgba, format)}
                 .bytes());
  portal.add(0x05000000 + n, SurfaceTextureRecord{.id = 0x05000000 + n, .textures = {0x06000000 + n}}.bytes());
}

}  // namespace

void write_twin_archive(const std::filesystem::path& path) {
  ArchiveBuilder portal;
  std::vector<std::uint8_t> one_pixel = picture(), other = picture();
  // Byte 4 * 27 is the red channel of pixel 27 (x 3, y 3, red 60). XOR with 1 makes it 61, the
  // single changed value.
  one_pixel[4 * 27] ^= 1;
  // Setting blue to 200 in every pixel changes the whole picture, while red and green keep the
  // gradient.
  for (std::size_t i = 0; i < other.size(); i += 4) other[i + 2] = 200;
  add_texture(portal, 1, picture(), format_code::kA8R8G8B8);
  add_texture(portal, 2, picture(), format_code::kR8G8B8);
  add_texture(portal, 4, one_pixel, format_code::kR8G8B8);
  add_texture(portal, 5, other, format_code::kR8G8B8);
  portal.add(kArgb, textured_surface(0x2, 0x05000001));
  portal.add(kRgb, textured_surface(0x2, 0x05000002));
  // Reuses kArgb's SurfaceTexture 0x05000001 but with flags 0x12 instead of 0x2.
  portal.add(kShared, textured_surface(0x12, 0x05000001));
  portal.add(kOnePixel, textured_surface(0x2, 0x05000004));
  portal.add(kOther, textured_surface(0x2, 0x05000005));
  // No record 0x05000099 is ever added, so this Surface's SurfaceTexture cannot be fetched.
  portal.add(kBroken, textured_surface(0x2, 0x05000099));
  portal.build().write(path);
}

}  // namespace tarnvale::testing::twins
