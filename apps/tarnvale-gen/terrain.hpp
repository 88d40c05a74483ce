#pragma once

#include <cstdint>

#include "archive_sink.hpp"

namespace tarnvale_gen {

// Writes a landblock's own record (low half 0xFFFF): a 9 x 9 grid of terrain
// types and heights. Every landblock of a client's map has one, whether
// anything stands on it or not; the tools do not read it.
void add_terrain(tarnvale::testing::ArchiveSink& cell, std::uint16_t landblock);

}  // namespace tarnvale_gen
