#pragma once

#include "tarnvale/dat/material_model.hpp"

namespace tarnvale {

// The model shipped with the library (data/material-model.tvm, trained by
// scripts/train-model on free game art; data/material-model.md names its
// sources), carried in the library's own bytes so that no file has to be
// found at run time. Read once, on first use; safe from several threads.
const MaterialModel& default_material_model();

}  // namespace tarnvale
