#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/math.hpp"
#include "tarnvale/common/read_error.hpp"
#include "tarnvale/dat/error.hpp"

namespace tarnvale {

namespace landblock {

// The landblock's own position-and-orientation type: the same 28-byte
// layout and field names as the graphics Frame.
struct Frame {
  Vector3 origin;
  Quaternion orientation;
  static ReadResult<Frame> read(ByteCursor& cursor);
};

// An object placed on the landblock: a setup model or graphics object id.
struct Stab {
  std::uint32_t id = 0;
  Frame frame;
  static ReadResult<Stab> read(ByteCursor& cursor);  // 32 bytes
};

}  // namespace landblock

// A building's portal into the interior cells. An odd-length stab list is
// followed by 2 bytes of padding, stepped over without a bounds check (a
// record may end right there).
struct PortalInternal {
  std::uint16_t flags = 0;
  std::uint16_t other_cell_id = 0;
  std::uint16_t other_portal_id = 0;
  std::vector<std::uint16_t> stab_list;
  static ReadResult<PortalInternal> read(ByteCursor& cursor);
};

struct BuildInfo {
  std::uint32_t model_id = 0;
  landblock::Frame frame;
  std::uint32_t num_leaves = 0;
  std::vector<PortalInternal> portals;
  static ReadResult<BuildInfo> read(ByteCursor& cursor);
};

// A u16 count, a u16 bucket size that is skipped, then (u32 key, u32 value)
// pairs; a repeated key keeps the later value.
struct RestrictionTable {
  std::unordered_map<std::uint32_t, std::uint32_t> tables;
  static ReadResult<RestrictionTable> read(ByteCursor& cursor);
};

// What stands on one landblock outside its interior cells, stored in the
// cell archive under (landblock << 16) | 0xFFFE.
struct LandblockInfo {
  static constexpr std::uint16_t kHasRestrictionTable = 0x1;

  std::uint32_t id = 0;
  std::uint32_t num_cells = 0;
  std::vector<landblock::Stab> objects;
  std::uint16_t pack_mask = 0;
  std::vector<BuildInfo> buildings;
  std::optional<RestrictionTable> restriction_tables;

  // Reads the record from the start of a fetched file; a failure is the
  // BinRead variant carrying the reader error with its frames.
  static std::expected<LandblockInfo, DatError> unpack(std::span<const std::uint8_t> bytes);
};

}  // namespace tarnvale
