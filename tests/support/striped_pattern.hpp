#pragma once

#include <array>
#include <cstdint>

#include "texture_records.hpp"

namespace tarnvale::testing {

// A side x side R8G8B8 source (stored B, G, R): a base colour under stripes
// whose period and strength grow with variant, and a small deterministic
// noise drawn from seed. Pictures of one base look alike, more so the closer
// their variants; the same arguments give the same bytes.
Bytes striped_pattern(std::array<std::uint8_t, 3> base, std::int32_t side, int variant, std::uint32_t seed);

}  // namespace tarnvale::testing
