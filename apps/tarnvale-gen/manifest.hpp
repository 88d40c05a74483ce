#pragma once

#include <string>

#include "world.hpp"

namespace tarnvale_gen {

// The manifest: what is worth knowing about a generated pair, one fact a
// line, as plain text for people and scripts.
std::string manifest_text(const World& world);

}  // namespace tarnvale_gen
