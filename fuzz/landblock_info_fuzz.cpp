// Unpacks the input as a landblock info record: every outcome must be a
// value, failures always the BinRead variant.
#include <cstdint>

#include "tarnvale/dat/landblock.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto info = tarnvale::LandblockInfo::unpack({data, size});
  if (!info && info.error().get_if<tarnvale::DatError::BinRead>() == nullptr) __builtin_trap();
  return 0;
}
