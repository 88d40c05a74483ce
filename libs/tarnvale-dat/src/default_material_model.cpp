#include "tarnvale/dat/default_material_model.hpp"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "default_material_model_bytes.hpp"

namespace tarnvale {

const MaterialModel& default_material_model() {
  static const MaterialModel model = [] {
    const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(kDefaultMaterialModel.data()),
                                              kDefaultMaterialModel.size()};
    auto read = MaterialModel::from_bytes(bytes, "the built-in material model");
    // The build embeds a file that a test reads back; failing here means a
    // broken build, not bad input.
    if (!read) {
      std::cerr << read.error() << '\n';
      std::abort();
    }
    return std::move(*read);
  }();
  return model;
}

}  // namespace tarnvale
