// Unpacks the input as an environment cell: every outcome must be a value.
#include <cstdint>

#include "tarnvale/dat/file_type/env_cell.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnvale::ByteCursor cursor({data, size});
  auto cell = tarnvale::EnvCell::unpack(cursor);
  if (cell && cell->restriction_obj.has_value() != ((cell->flags & 0x8) != 0)) __builtin_trap();
  if (cursor.position() > size) __builtin_trap();
  return 0;
}
