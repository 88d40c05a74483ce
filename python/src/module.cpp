// The Python module `tarnvale`: a thin layer over the library and the
// workbench. Each part registers its names here.
#include <pybind11/pybind11.h>

#include "registration.hpp"
#include "tarnvale/workbench/runtime/memory_policy.hpp"

PYBIND11_MODULE(tarnvale, m) {
  using namespace tarnvale::python;
  m.doc() = "Readers for a game client's DAT archives: records, surfaces as numpy arrays, the survey, the world's "
            "use counts, the category override table and the material model.";
  // Decoded images and records are allocated and freed over and over, as in
  // the tarnvale program, which keeps freed memory for reuse the same way.
  tarnvale::workbench::keep_freed_memory();
  register_errors(m);
  register_archive(m);
  register_surface(m);
  register_survey(m);
  register_world(m);
  register_override_tables(m);
  register_model(m);
}
