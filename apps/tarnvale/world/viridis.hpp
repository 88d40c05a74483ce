#pragma once

#include <array>
#include <cstdint>

namespace tarnvale::workbench {

using Rgb8 = std::array<std::uint8_t, 3>;

// viridis: a sequential colour map from dark blue-violet through green to
// yellow whose lightness grows evenly with the value, and which reads the
// same to most colour-blind eyes and in grey print. Entry 0 is the low end.
// Each colour is the published value rounded to 8 bits a channel.
extern const std::array<Rgb8, 256> kViridis;

}  // namespace tarnvale::workbench
