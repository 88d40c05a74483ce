/*
 * Turns --did text into a Surface identifier, or into an error that says why it cannot be one.
 * parse_surface_did reads the hexadecimal first, then asks not_a_surface. That function names what
 * the identifier is instead by asking record_kind as if the archive were a portal, and falls back
 * to the bare top byte when the kind has no name.
 */
#include "tarnvale/workbench/archive/surface_did.hpp"

#include <fmt/format.h>

#include "tarnvale/workbench/output/hex_id.hpp"
#include "tarnvale/tools/parse_hex.hpp"
#include "tarnvale/workbench/archive/record_kind.hpp"

namespace tarnvale::workbench {

using tools::RunError;

namespace {

constexpr std::uint32_t kSurfaceTopByte = 0x08;

}  // namespace

tools::RunResult<std::uint32_t> parse_surface_did(std::string_view text) {
  const auto did = tools::parse_hex(text);
  if (!did) {
    // The number reader's reason; "parse hex" would only repeat the phrase.
    return std::unexpected(RunError(did.error().messages().back())
                               .context(fmt::format("--did \"{}\" is not a hexadecimal identifier", text)));
  }
  if (const auto reason = not_a_surface(*did)) return std::unexpected(RunError("--did " + *reason));
  return *did;
}

std::optional<std::string> not_a_surface(std::uint32_t did) {
  const std::uint32_t top = did >> 24;
  if (top == kSurfaceTopByte) return std::nullopt;
  const std::string_view kind = record_kind(ArchiveKind::Portal, did);
  // For example, 0x01000010 gives "a GfxObj", while 0x05000010 gives "a record of kind 0x05".
  const std::string what = kind.empty() ? fmt::format("a record of kind 0x{:02X}", top) : fmt::format("a {}", kind);
  return fmt::format("{} names {}, not a Surface (a Surface's identifier has top byte 0x{:02X})", hex_id(did), what,
                     kSurfaceTopByte);
}

}  // namespace tarnvale::workbench
