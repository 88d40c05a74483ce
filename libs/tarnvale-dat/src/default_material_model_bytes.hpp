#pragma once

#include <string_view>

namespace tarnvale {

// data/material-model.tvm's bytes, embedded at build time.
extern const std::string_view kDefaultMaterialModel;

}  // namespace tarnvale
