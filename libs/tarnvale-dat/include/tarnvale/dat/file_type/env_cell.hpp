#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/read_error.hpp"
#include "tarnvale/dat/graphics.hpp"

namespace tarnvale {

// A doorway from one interior cell into another.
struct CellPortal {
  std::uint16_t flags = 0;
  std::uint16_t polygon_id = 0;
  std::uint16_t other_cell_id = 0;
  std::uint16_t other_portal_id = 0;
  static ReadResult<CellPortal> read(ByteCursor& cursor);  // 8 bytes
};

namespace env_cell {

// A static object placed in a cell: a setup model or graphics object id.
struct Stab {
  std::uint32_t stab_id = 0;
  Frame position;
  static ReadResult<Stab> read(ByteCursor& cursor);  // 32 bytes
};

}  // namespace env_cell

// One interior cell of a landblock, from the cell archive. Its surfaces are
// stored as the low 16 bits of surface ids (the full id is 0x08000000 | s).
struct EnvCell {
  static constexpr std::uint32_t kHasStaticObjects = 0x2;
  static constexpr std::uint32_t kHasRestrictionObj = 0x8;

  std::uint32_t id = 0;
  std::uint32_t flags = 0;
  std::uint32_t _unknown = 0;
  std::vector<std::uint16_t> surfaces;
  std::uint16_t environment_id = 0;
  std::uint16_t cell_structure = 0;
  Frame position;
  std::vector<CellPortal> portals;
  std::vector<std::uint16_t> visible_cells;
  std::vector<env_cell::Stab> static_objects;
  std::optional<std::uint32_t> restriction_obj;

  static ReadResult<EnvCell> unpack(ByteCursor& cursor);
};

// What a count of surface references needs of an interior cell: its
// surfaces (low 16 bits, as stored) and the identifiers of its static
// objects. Everything else is stepped over with the reads EnvCell::unpack
// makes, so this fails exactly when unpack fails, without building the rest.
struct EnvCellUses {
  std::vector<std::uint16_t> surfaces;
  std::vector<std::uint32_t> static_object_ids;

  static ReadResult<EnvCellUses> read(ByteCursor& cursor);
};

}  // namespace tarnvale
