// Unpacks the input as an environment cell: every outcome must be a value.
// The reader of what counting needs must fail exactly when unpack fails and
// otherwise read the same surfaces and static objects.
#include <cstdint>

#include "tarnvale/dat/file_type/env_cell.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnvale::ByteCursor cursor({data, size});
  auto cell = tarnvale::EnvCell::unpack(cursor);
  if (cell && cell->restriction_obj.has_value() != ((cell->flags & 0x8) != 0)) __builtin_trap();
  if (cursor.position() > size) __builtin_trap();

  tarnvale::ByteCursor uses_cursor({data, size});
  const auto uses = tarnvale::EnvCellUses::read(uses_cursor);
  if (uses.has_value() != cell.has_value()) __builtin_trap();
  if (!cell) return 0;
  if (uses->surfaces != cell->surfaces || uses->static_object_ids.size() != cell->static_objects.size()) {
    __builtin_trap();
  }
  for (std::size_t i = 0; i < cell->static_objects.size(); ++i) {
    if (uses->static_object_ids[i] != cell->static_objects[i].stab_id) __builtin_trap();
  }
  return 0;
}
