#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <vector>

#include "cli.hpp"
#include "run_error.hpp"
#include "tarnvale/dat/dat_database.hpp"

namespace surface_dump {

// Surface id -> number of references, ascending by id. An id is present
// only when it was counted at least once; 0 is never counted.
using PolygonRefCounts = std::map<std::uint32_t, std::uint64_t>;

// Tallies the surface references of one landblock: the drawing-polygon
// sides of every object and building on its landblock info record, the
// surface lists of its interior cells and the sides of their static
// objects. Anything that cannot be fetched or unpacked is skipped.
PolygonRefCounts count_polygon_refs_in_landblock(const tarnvale::DatDatabase& portal,
                                                 const tarnvale::DatDatabase& cell, std::uint16_t landblock);

// One placed object: a setup model (top byte 0x02) counts each of its parts
// as a graphics object, one level deep; a graphics object (top byte 0x01)
// counts itself; any other id is not followed.
void count_polygon_refs_in_setup_or_gfx(const tarnvale::DatDatabase& portal, std::uint32_t id,
                                        PolygonRefCounts& counts);

// One graphics object: both sides of every drawing polygon whose surface
// index lies inside the object's surface list and names a nonzero id.
void count_polygon_refs_in_gfx(const tarnvale::DatDatabase& portal, std::uint32_t id, PolygonRefCounts& counts);

// The interior cells of a landblock present in the cell archive: ids from
// (landblock << 16) | 0x0001 to (landblock << 16) | 0xFFFD, in directory order.
std::vector<std::uint32_t> interior_cell_ids(const tarnvale::DatDatabase& cell, std::uint16_t landblock);

// The --sample-uses stage: opens the cell archive, counts the landblock and
// prints the count for one surface.
RunResult<void> scan_stage(const Cli& cli, const tarnvale::DatDatabase& portal, std::uint32_t did,
                           std::uint16_t landblock, std::ostream& out, std::ostream& err);

}  // namespace surface_dump
