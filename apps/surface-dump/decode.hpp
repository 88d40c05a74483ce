#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "decoded_surface.hpp"
#include "run_error.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/file_type/palette.hpp"
#include "tarnvale/dat/file_type/surface.hpp"

namespace surface_dump {

// The first stage: fetches and unpacks the Surface with the given DID and
// decodes it to RGBA8.
RunResult<DecodedSurface> decode_stage(const tarnvale::DatDatabase& portal, std::uint32_t did);

// A solid Surface becomes one pixel of its colour; a textured one is followed
// through its SurfaceTexture to the last (highest-resolution) Texture, which
// is converted with palettes from the same archive.
RunResult<DecodedSurface> decode_surface(const tarnvale::DatDatabase& portal, const tarnvale::Surface& surface);

// The palette source handed to the conversion: the Palette record with the
// given identifier, or a one-line reason.
std::expected<tarnvale::Palette, std::string> fetch_palette(const tarnvale::DatDatabase& portal,
                                                            std::uint32_t palette_id);

}  // namespace surface_dump
