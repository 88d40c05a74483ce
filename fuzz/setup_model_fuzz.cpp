// Unpacks the input as a setup model: every outcome must be a value, and a
// successful read keeps one frame per part in every placement. The reader
// of what counting needs must fail exactly when unpack fails and otherwise
// read the same parts.
#include <cstdint>

#include "tarnvale/dat/file_type/setup_model.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnvale::ByteCursor cursor({data, size});
  auto setup = tarnvale::SetupModel::unpack(cursor);
  tarnvale::ByteCursor parts_cursor({data, size});
  const auto parts = tarnvale::SetupModelParts::read(parts_cursor);
  if (parts.has_value() != setup.has_value()) __builtin_trap();
  if (!setup) return 0;
  if (parts->parts != setup->parts) __builtin_trap();
  for (const auto& [key, placement] : setup->placement_frames) {
    if (placement.frames.size() != setup->parts.size()) __builtin_trap();
    for (const auto& hook : placement.hooks) {
      if ((hook.payload.size() + 8) % 4 != 0) __builtin_trap();
    }
  }
  return 0;
}
