/*
 * Gives pixel format codes readable names. is_named tests whether a code has a name, and to_string
 * returns that name or, for a code without one, "Other" followed by its numeric code.
 */
#include "tarnvale/dat/file_type/pixel_format.hpp"

#include <fmt/format.h>

#include <string_view>

namespace tarnvale {

namespace {

// The name of a format code, empty for codes without one.
std::string_view name_of(PixelFormat format) {
  // Each named enumerator has a case. A value built from a stored code that matches no case falls
  // through to the empty view below, so to_string gives "Other(99)" for a code of 99.
  switch (format) {
    case PixelFormat::Unknown: return "Unknown";
    case PixelFormat::R8G8B8: return "R8G8B8";
    case PixelFormat::A8R8G8B8: return "A8R8G8B8";
    case PixelFormat::R5G6B5: return "R5G6B5";
    case PixelFormat::A4R4G4B4: return "A4R4G4B4";
    case PixelFormat::A8: return "A8";
    case PixelFormat::P8: return "P8";
    case PixelFormat::Index16: return "Index16";
    case PixelFormat::CustomLscapeR8G8B8: return "CustomLscapeR8G8B8";
    case PixelFormat::CustomLscapeAlpha: return "CustomLscapeAlpha";
    case PixelFormat::Dxt1: return "Dxt1";
    case PixelFormat::Dxt3: return "Dxt3";
    case PixelFormat::Dxt5: return "Dxt5";
  }
  // An empty view marks an unnamed code. Every name above is non-empty, so is_named and to_string
  // can rely on emptiness alone.
  return {};
}

}  // namespace

bool is_named(PixelFormat format) { return !name_of(format).empty(); }

std::string to_string(PixelFormat format) {
  const std::string_view name = name_of(format);
  if (name.empty()) return fmt::format("Other({})", pixel_format_code(format));
  return std::string(name);
}

}  // namespace tarnvale
