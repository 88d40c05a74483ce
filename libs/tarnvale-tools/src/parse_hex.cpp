/*
 * Reads a hexadecimal identifier, turning a library failure into "parse hex" with the reason as
 * its cause.
 */
#include "tarnvale/tools/parse_hex.hpp"

#include <string>

#include "tarnvale/dat/hex_identifier.hpp"

namespace tarnvale::tools {

RunResult<std::uint32_t> parse_hex(std::string_view text) {
  const auto id = parse_hex_identifier(text);
  if (!id) return std::unexpected(RunError(std::string(id.error())).context("parse hex"));
  return *id;
}

}  // namespace tarnvale::tools
