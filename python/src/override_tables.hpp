#pragma once

#include <filesystem>

#include <pybind11/pybind11.h>

#include "tarnvale/dat/override_table.hpp"

namespace tarnvale::python {

// The override table in a file: OSError where the operating system refuses
// the path, OverrideTableError listing every problem of its text.
OverrideTable load_table(const std::filesystem::path& path);


}  // namespace tarnvale::python
