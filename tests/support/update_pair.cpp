#include "update_pair.hpp"

#include "archive_builder.hpp"
#include "texture_records.hpp"

namespace tarnvale::testing {

namespace {

namespace fc = format_code;

constexpr std::int32_t kSide = 4;

// Picture number k: 4x4 opaque pixels, a different pattern for every k.
Bytes bgr_pixels(std::uint32_t k) {
  Bytes bgr;
  for (std::uint32_t i = 0; i < kSide * kSide * 3; ++i) bgr.push_back(static_cast<std::uint8_t>(k * 37 + i * 11));
  return bgr;
}

// The same picture as A8R8G8B8 source bytes (B, G, R, A).
Bytes bgra_pixels(std::uint32_t k) {
  const Bytes bgr = bgr_pixels(k);
  Bytes bgra;
  for (std::size_t i = 0; i < bgr.size(); i += 3) bgra.insert(bgra.end(), {bgr[i], bgr[i + 1], bgr[i + 2], 255});
  return bgra;
}

// One version of the archive. A textured surface n has its SurfaceTexture
// at 0x05000000 + n; Textures are named by the caller.
class Version {
 public:
  // A surface showing picture k through the Texture `texture`, stored in
  // the given format (A8R8G8B8 or R8G8B8: the same pixels).
  void textured(std::uint32_t did, std::uint32_t k, std::uint32_t texture, std::uint32_t flags = 0x2,
                std::uint32_t format = fc::kA8R8G8B8) {
    const Bytes source = format == fc::kR8G8B8 ? bgr_pixels(k) : bgra_pixels(k);
    builder_.add(texture, TextureRecord{.id = texture, .width = kSide, .height = kSide, .format = format,
                                        .source = source}.bytes());
    points_at(did, texture, flags);
  }

  // A surface whose SurfaceTexture names a Texture the archive lacks.
  void broken(std::uint32_t did) { points_at(did, 0x06FFFF00 + (did & 0xFF)); }

  void solid(std::uint32_t did, std::uint32_t argb) { builder_.add(did, solid_surface(0x1, argb)); }

  // A 1x1 texture of the opaque colour 0xRRGGBB: the picture of that solid colour.
  void one_pixel(std::uint32_t did, std::uint32_t rgb, std::uint32_t texture) {
    const Bytes bgra = {static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb >> 16), 255};
    builder_.add(texture, TextureRecord{.id = texture, .width = 1, .height = 1, .format = fc::kA8R8G8B8,
                                        .source = bgra}.bytes());
    points_at(did, texture);
  }

  void write(const std::filesystem::path& path) const { builder_.build().write(path); }

 private:
  void points_at(std::uint32_t did, std::uint32_t texture, std::uint32_t flags = 0x2) {
    const std::uint32_t surface_texture = 0x05000000 + (did & 0xFFFF);
    builder_.add(did, textured_surface(flags, surface_texture));
    builder_.add(surface_texture, SurfaceTextureRecord{.id = surface_texture, .textures = {texture}}.bytes());
  }

  ArchiveBuilder builder_{{256, 5, true, 3}};
};

}  // namespace

UpdatePair write_update_pair(const std::filesystem::path& before_path, const std::filesystem::path& after_path) {
  Version before, after;
  UpdatePair pair;
  auto kept = [&](std::uint32_t did, std::string change, std::string what, std::string note = "") {
    pair.surfaces.push_back({did, std::move(change), std::move(note), std::move(what)});
  };

  before.textured(0x08000001, 1, 0x06000001);
  after.textured(0x08000001, 1, 0x06000001);
  kept(0x08000001, "same", "untouched");

  before.textured(0x08000002, 2, 0x06000002);
  after.textured(0x08000002, 102, 0x06000002);
  kept(0x08000002, "picture", "its Texture edited");

  before.textured(0x08000003, 3, 0x06000003, 0x2);
  after.textured(0x08000003, 3, 0x06000003, 0x12);
  kept(0x08000003, "flags", "a flag bit added");

  before.textured(0x08000004, 4, 0x06000004);
  after.textured(0x08000004, 4, 0x06000104);
  kept(0x08000004, "flags", "the same pixels under another Texture");

  before.textured(0x08000005, 5, 0x06000005, 0x2, fc::kR8G8B8);
  after.textured(0x08000005, 5, 0x06000005, 0x2, fc::kA8R8G8B8);
  kept(0x08000005, "same", "the same pixels re-encoded under the same Texture");

  before.solid(0x08000006, 0xFF102030);
  after.one_pixel(0x08000006, 0x102030, 0x06000006);
  kept(0x08000006, "flags", "a solid colour become a texture of one pixel of that colour");

  // Moved: the same picture under a new identifier, once and twice.
  before.textured(0x08000007, 7, 0x06000007);
  after.textured(0x08000107, 7, 0x06000007);
  pair.removed.push_back({0x08000007, true, 0x08000107, ""});
  before.textured(0x08000008, 8, 0x06000008);
  after.textured(0x08000108, 8, 0x06000008);
  after.textured(0x08000109, 8, 0x06000109);
  pair.removed.push_back({0x08000008, true, 0x08000108, "one of 2 new surfaces with this picture"});

  // Removed while a surface that stays holds its picture: not a move.
  before.textured(0x0800000A, 10, 0x0600000A);
  before.textured(0x0800000B, 10, 0x0600000B);
  after.textured(0x0800000B, 10, 0x0600000B);
  pair.removed.push_back({0x0800000A, true, 0, ""});
  kept(0x0800000B, "same", "the surface that keeps the picture of a removed one");

  before.broken(0x0800000C);
  after.textured(0x0800000C, 12, 0x0600000C);
  kept(0x0800000C, "picture", "failed before, decodes now");

  before.textured(0x0800000D, 13, 0x0600000D);
  after.broken(0x0800000D);
  kept(0x0800000D, "failed", "decoded before, fails now", "(decoded in the baseline)");

  before.broken(0x0800000E);
  after.broken(0x0800000E);
  kept(0x0800000E, "failed", "fails in both", "(failed in the baseline too)");

  // Removed after failing: it has no picture, so it cannot move.
  before.broken(0x08000011);
  pair.removed.push_back({0x08000011, false, 0, ""});

  kept(0x08000107, "new", "moved here");
  kept(0x08000108, "new", "moved here, one of two");
  kept(0x08000109, "new", "the other of two");
  after.broken(0x0800010F);
  kept(0x0800010F, "failed", "new and failing", "(not in the baseline)");
  after.textured(0x08000110, 16, 0x06000110);
  kept(0x08000110, "new", "new");

  before.write(before_path);
  after.write(after_path);
  return pair;
}

}  // namespace tarnvale::testing
