#include "tarnvale/dat/surface_decode.hpp"

#include <fmt/format.h>

#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/file_type/surface_texture.hpp"
#include "tarnvale/dat/file_type/texture.hpp"

namespace tarnvale {

namespace {

// The Palette in a file's bytes as fetch_palette gives it.
std::expected<Palette, ErrorText> palette_from(const std::expected<std::vector<std::uint8_t>, DatError>& bytes,
                                               std::uint32_t palette_id) {
  if (!bytes) return std::unexpected(fmt::format("0x{:08X}: {}", palette_id, bytes.error().message()));
  auto palette = Palette::unpack(*bytes);
  if (!palette) {
    return std::unexpected(ErrorText(fmt::format("Palette::unpack 0x{:08X}: ", palette_id), palette.error()));
  }
  return std::move(*palette);
}

// Unpacks a record from a file of the archive. The file's bytes live only
// inside this call, so they are released whether the unpack succeeds or not.
template <class Record>
std::expected<Record, ErrorChain> fetch_record(const DatDatabase& portal, std::uint32_t id,
                                               std::string fetch_phrase, const char* unpack_phrase) {
  auto bytes = portal.get_file(id);
  if (!bytes) return std::unexpected(with_context(std::move(fetch_phrase), bytes.error()));
  auto record = Record::unpack(*bytes);
  if (!record) return std::unexpected(with_context(unpack_phrase, record.error()));
  return std::move(*record);
}

DecodedSurface solid(std::uint32_t argb) {
  // The packed colour is 0xAARRGGBB; the pixel's bytes are R, G, B, A.
  return DecodedSurface{
      .pixels = {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                 static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)},
      .width = 1,
      .height = 1,
      .solid = true,
  };
}

SurfaceDecodeResult textured(const DatDatabase& portal, std::uint32_t surface_texture_id) {
  const auto surface_texture = TRY(fetch_record<SurfaceTexture>(
      portal, surface_texture_id, fmt::format("get_file SurfaceTexture 0x{:08X}", surface_texture_id),
      "SurfaceTexture::unpack"));
  if (surface_texture.textures.empty()) return std::unexpected(ErrorChain("SurfaceTexture has no highest_res"));
  // The list runs from lowest to highest resolution; only the last is decoded.
  const std::uint32_t texture_id = surface_texture.textures.back();
  const auto texture = TRY(fetch_record<Texture>(portal, texture_id,
                                                 fmt::format("get_file Texture 0x{:08X}", texture_id),
                                                 "Texture::unpack"));

  // A palette the archive cannot give fails the conversion, as text; the
  // chain still tells that the archive failed.
  bool palette_unreadable = false;
  auto pixels = texture.to_rgba8([&](std::uint32_t id) {
    auto bytes = portal.get_file(id);
    palette_unreadable = !bytes.has_value();
    return palette_from(bytes, id);
  });
  if (!pixels) {
    auto chain = with_context(std::string(kTextureConversionStep), pixels.error());
    if (palette_unreadable) return std::unexpected(std::move(chain).from_archive_failure());
    return std::unexpected(std::move(chain));
  }
  // to_rgba8 refuses negative dimensions, so they convert to unsigned unchanged.
  return DecodedSurface{
      .pixels = std::move(*pixels),
      .width = static_cast<std::uint32_t>(texture.width),
      .height = static_cast<std::uint32_t>(texture.height),
      .solid = false,
      .texture_id = texture_id,
      .format = texture.format(),
  };
}

}  // namespace

std::expected<Palette, ErrorText> fetch_palette(const DatDatabase& portal, std::uint32_t palette_id) {
  return palette_from(portal.get_file(palette_id), palette_id);
}

SurfaceDecodeResult decode_surface(const DatDatabase& portal, const Surface& surface) {
  SurfaceDecodeResult decoded = std::unexpected(ErrorChain("surface neither solid_color nor textured"));
  // The colour is tested first, so it wins when a Surface somehow carries both.
  if (surface.color_value) {
    decoded = solid(*surface.color_value);
  } else if (surface.texture_refs) {
    decoded = textured(portal, surface.texture_refs->orig_texture_id);
  }
  if (decoded) decoded->surface_type = surface.surface_type;
  return decoded;
}

SurfaceDecodeResult decode_surface(const DatDatabase& portal, std::uint32_t did) {
  const auto surface = TRY(fetch_record<Surface>(portal, did, fmt::format("get_file 0x{:08X}", did), "Surface::unpack"));
  return decode_surface(portal, surface);
}

}  // namespace tarnvale
