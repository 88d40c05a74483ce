#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

// The text given to --did as a Surface identifier: hexadecimal as
// surface-dump reads it, with the top byte of a Surface (0x08). Text that
// is not a number fails with the option, the text and the number reader's
// reason; a number of another kind fails with the kind of record it names,
// before any archive is opened.
tools::RunResult<std::uint32_t> parse_surface_did(std::string_view text);

// Why an identifier is no Surface's ("0x01000001 names a GfxObj, not a
// Surface (...)"), or nothing for a Surface's.
std::optional<std::string> not_a_surface(std::uint32_t did);

}  // namespace tarnvale::workbench
