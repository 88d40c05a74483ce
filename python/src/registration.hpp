#pragma once

#include <pybind11/pybind11.h>

namespace tarnvale::python {

// Each part of the module adds its names, with their docstrings.
void register_errors(pybind11::module_& m);
void register_archive(pybind11::module_& m);
void register_surface(pybind11::module_& m);
void register_survey(pybind11::module_& m);
void register_world(pybind11::module_& m);
void register_override_tables(pybind11::module_& m);
void register_model(pybind11::module_& m);

}  // namespace tarnvale::python
