/*
 * Checks arguments that Python module functions share: a worker count and the roles of the
 * archives passed in. Each failure becomes a Python exception.
 */
#include "arguments.hpp"

#include <fmt/format.h>

#include "tarnvale/workbench/archive/archive_role.hpp"
#include "errors.hpp"
#include "tarnvale/workbench/runtime/parallel_for.hpp"

namespace tarnvale::python {

namespace {

constexpr int kMaxJobs = 1024;

}  // namespace

unsigned jobs_of(int jobs) {
  // -1 or 2000 raise ValueError; 0 means one worker per core.
  if (jobs < 0 || jobs > kMaxJobs) {
    throw pybind11::value_error(fmt::format("jobs must be 0 (one per core) to {}, not {}", kMaxJobs, jobs));
  }
  return jobs == 0 ? workbench::default_jobs() : static_cast<unsigned>(jobs);
}

void check_roles(const GivenArchive& portal, const GivenArchive* cell) {
  // The portal archive is always checked, and checked first, so its error is raised before any
  // cell error.
  if (auto checked = workbench::check_portal_archive(*portal.database, portal.path); !checked) {
    raise_chain(ErrorKind::Dat, checked.error());
  }
  // The cell archive is optional; a null pointer skips its check.
  if (cell == nullptr) return;
  if (auto checked = workbench::check_cell_archive(*cell->database, cell->path); !checked) {
    raise_chain(ErrorKind::Dat, checked.error());
  }
}

}  // namespace tarnvale::python
