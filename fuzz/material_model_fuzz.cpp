// Reads the input as a material model file twice: as it is, which the
// checksum turns away unless it is whole, and sealed with its own checksum,
// so that the fields behind the checksum are read too. Either reading gives
// a model or an error naming the file; a model gives one probability per
// category.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "tarnvale/dat/material_model.hpp"

namespace {

void check(std::span<const std::uint8_t> bytes) {
  const auto model = tarnvale::MaterialModel::from_bytes(bytes, "fuzz.model");
  if (!model) {
    if (!model.error().starts_with("fuzz.model is not a usable material model: ")) __builtin_trap();
    return;
  }
  const tarnvale::MaterialFeatures zeros{};
  const auto p = model->predict(std::span(&zeros, 1));
  if (p.size() != 1 || p[0].size() != model->categories().size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(std::span(data, size));
  std::vector<std::uint8_t> sealed(data, data + size);
  const std::uint64_t sum = XXH3_64bits(data, size);
  const auto* p = reinterpret_cast<const std::uint8_t*>(&sum);
  sealed.insert(sealed.end(), p, p + sizeof sum);
  check(sealed);
  return 0;
}
