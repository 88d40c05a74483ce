#include "survey_archive.hpp"

#include <algorithm>

#include "archive_builder.hpp"
#include "texture_records.hpp"

namespace tarnvale::testing {

namespace {

namespace fc = format_code;

// Surface number n has the Surface 0x08000100 + n, the SurfaceTexture
// 0x05000100 + n, the Texture 0x06000100 + n and the Palette 0x04000100 + n.
// Numbers are handed out whether or not a damaged surface is written, so the
// same surface has the same ids in both variants of the archive.
class Writer {
 public:
  static std::uint32_t surface_id(std::uint32_t n) { return 0x08000100 + n; }
  static std::uint32_t surface_texture_id(std::uint32_t n) { return 0x05000100 + n; }
  static std::uint32_t texture_id(std::uint32_t n) { return 0x06000100 + n; }
  static std::uint32_t palette_id(std::uint32_t n) { return 0x04000100 + n; }

  std::uint32_t next() { return next_++; }

  void add(std::uint32_t id, Bytes bytes) { builder_.add(id, std::move(bytes)); }

  // A textured Surface whose SurfaceTexture lists a texture that is never
  // read first and the given one last.
  void textured_surface_of(std::uint32_t n, std::uint32_t flags, std::uint32_t last_texture, std::string what,
                           bool damaged) {
    add(surface_id(n), textured_surface(flags, surface_texture_id(n)));
    add(surface_texture_id(n), SurfaceTextureRecord{.id = surface_texture_id(n), .textures = {0x06FFFFFF, last_texture}}.bytes());
    surfaces_.push_back({surface_id(n), std::move(what), damaged});
  }

  // A surface of the given format with sample pixels (and palette).
  void textured(std::uint32_t format, std::int32_t width, std::int32_t height, std::uint32_t flags = 0x2) {
    const std::uint32_t n = next();
    TextureRecord texture{.id = texture_id(n), .width = width, .height = height, .format = format,
                          .source = sample_source(format, width, height)};
    if (format == fc::kP8 || format == fc::kIndex16) {
      texture.default_palette_id = palette_id(n);
      add(palette_id(n), sample_palette(palette_id(n)).bytes());
    }
    add(texture_id(n), texture.bytes());
    textured_surface_of(n, flags, texture_id(n),
                        "format " + std::to_string(format) + " " + std::to_string(width) + "x" + std::to_string(height),
                        false);
  }

  void solid(std::uint32_t flags, std::uint32_t argb, std::string what) {
    const std::uint32_t n = next();
    add(surface_id(n), solid_surface(flags, argb));
    surfaces_.push_back({surface_id(n), std::move(what), false});
  }

  // A surface whose last texture is the given (damaged) record.
  void damaged_texture(std::uint32_t n, TextureRecord texture, std::string what) {
    texture.id = texture_id(n);
    add(texture_id(n), texture.bytes());
    textured_surface_of(n, 0x2, texture_id(n), std::move(what), true);
  }

  void damaged_surface_record(std::uint32_t n, Bytes bytes, std::string what) {
    add(surface_id(n), std::move(bytes));
    surfaces_.push_back({surface_id(n), std::move(what), true});
  }

  SurveyArchive finish(const std::filesystem::path& path) {
    builder_.build().write(path);
    std::ranges::sort(surfaces_, {}, &SurveySurface::id);
    return {std::move(surfaces_)};
  }

 private:
  std::uint32_t next_ = 0;
  ArchiveBuilder builder_{{256, 7, true, 5}};  // small blocks and nodes: real chains, a deep tree
  std::vector<SurveySurface> surfaces_;
};

void add_damaged(Writer& w, bool write) {
  // Every way decoding can fail, each surface with its own numbers.
  const auto damaged_texture = [&](TextureRecord texture, std::string what) {
    const std::uint32_t n = w.next();
    if (write) w.damaged_texture(n, std::move(texture), std::move(what));
  };
  damaged_texture({.width = 4, .height = 4, .format = fc::kR8G8B8, .source = Bytes(20, 1)}, "truncated source data");
  damaged_texture({.width = 4, .height = 4, .format = 23}, "unsupported format R5G6B5");
  damaged_texture({.width = 4, .height = 4, .format = 22}, "unknown format code");
  damaged_texture({.width = 65535, .height = 65535, .format = fc::kDxt1, .source = Bytes(64, 0)},
                  "DXT dimensions over the cap");
  damaged_texture({.width = 2, .height = 2, .format = fc::kP8, .source = Bytes(4, 0), .default_palette_id = 0x04FFFFFE},
                  "missing palette");

  // A palette that stops short of its count: a reader error inside the
  // palette fetch's message.
  const std::uint32_t short_palette = w.next();
  if (write) {
    w.add(Writer::palette_id(short_palette),
          PaletteRecord{.id = Writer::palette_id(short_palette), .colors = {1, 2}, .stored_count = 9}.bytes());
    w.damaged_texture(short_palette,
                      {.width = 2, .height = 2, .format = fc::kP8, .source = Bytes(4, 0),
                       .default_palette_id = Writer::palette_id(short_palette)},
                      "truncated palette");
  }

  const std::uint32_t short_surface = w.next();
  if (write) w.damaged_surface_record(short_surface, Bytes{0x02, 0x00, 0x00, 0x00, 0x01}, "truncated Surface record");

  const std::uint32_t missing_texture = w.next();
  if (write) w.textured_surface_of(missing_texture, 0x2, 0x06FFFFF0, "missing texture", true);

  const std::uint32_t no_textures = w.next();
  if (write) {
    w.add(Writer::surface_texture_id(no_textures), SurfaceTextureRecord{.id = Writer::surface_texture_id(no_textures)}.bytes());
    w.damaged_surface_record(no_textures, textured_surface(0x2, Writer::surface_texture_id(no_textures)),
                             "SurfaceTexture without textures");
  }
}

}  // namespace

SurveyArchive write_survey_archive(const std::filesystem::path& path, bool with_damage) {
  Writer w;
  // Every convertible format, square and not, some flagged; two larger
  // than a thumbnail; one texture with no pixels at all.
  w.textured(fc::kR8G8B8, 16, 8);
  w.textured(fc::kA8R8G8B8, 300, 150, 0x14);
  w.textured(fc::kA8, 8, 8);
  w.textured(fc::kP8, 12, 20);
  w.textured(fc::kIndex16, 9, 9);
  w.textured(fc::kCustomLscapeR8G8B8, 7, 5);
  w.textured(fc::kCustomLscapeAlpha, 5, 7);
  w.textured(fc::kDxt1, 130, 64);
  w.textured(fc::kDxt3, 8, 8, 0x12);
  w.textured(fc::kDxt5, 17, 133, 0x52);
  w.textured(fc::kR8G8B8, 0, 4);

  // Solid colours: one per suggestion case, then plain ones.
  w.solid(0x1, 0xFF607080, "A: Generic near Stone");
  w.solid(0x1, 0xFF787850, "B: Generic near Dirt");
  w.solid(0x10, 0xFFFF0000, "C: translucent saturated red");
  w.solid(0x1, 0xFFFFFFFF, "D: uniform white Snow");
  w.solid(0x1, 0xFF808080, "E: grey Metal");
  w.solid(0x40, 0x80E04010, "E: luminous Lava, half transparent");

  add_damaged(w, with_damage);
  return w.finish(path);
}

}  // namespace tarnvale::testing
