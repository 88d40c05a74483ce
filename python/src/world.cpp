// The world count from Python: tarnvale.world_uses and tarnvale.count_refs.
#include <fmt/format.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "archive.hpp"
#include "tarnvale/workbench/archive/archive_role.hpp"
#include "tarnvale/workbench/archive/surface_did.hpp"
#include "errors.hpp"
#include "interruptible.hpp"
#include "arguments.hpp"
#include "tarnvale/dat/polygon_refs.hpp"
#include "tarnvale/workbench/world/world_uses.hpp"

#include "registration.hpp"

namespace tarnvale::python {

namespace py = pybind11;

namespace {

py::dict world_uses(const py::object& portal_arg, const py::object& cell_arg, int jobs_arg) {
  // Both archives are required here, unlike survey, where the cell archive is optional.
  // check_roles is always given the cell.
  const unsigned jobs = jobs_of(jobs_arg);
  const GivenArchive portal = given_archive(portal_arg);
  const GivenArchive cell = given_archive(cell_arg);
  check_roles(portal, &cell);
  const workbench::WorldUses world = run_interruptible([&] {
    // The landblocks to count are listed from the cell archive. The progress line counts them, and
    // its text is written to a stream that has no buffer, so it is discarded.
    const std::vector<std::uint16_t> landblocks = workbench::world_landblocks(*cell.database);
    std::ostream nowhere(nullptr);
    workbench::ProgressLine progress(nowhere, false, "landblocks", landblocks.size());
    auto counted = workbench::count_world_uses(*portal.database, *cell.database, landblocks, jobs, progress);
    if (!counted) raise_chain(ErrorKind::Dat, counted.error());
    return std::move(*counted);
  });
  // by_landblock.csv's pairs: a landblock without references has no line.
  py::dict uses;
  for (const workbench::LandblockUses& landblock : world.landblocks) {
    // Landblocks with no references are skipped, so the dict has exactly the lines of
    // by_landblock.csv. The keys, both landblock and surface, are Python ints.
    if (landblock.refs.empty()) continue;
    py::dict refs;
    for (const auto& [surface, count] : landblock.refs) refs[py::int_(surface)] = py::int_(count);
    uses[py::int_(landblock.landblock)] = refs;
  }
  return uses;
}

std::uint64_t count_refs(const py::object& portal_arg, const py::object& cell_arg, long long landblock,
                         long long surface) {
  // The value is taken as long long so that negative or oversized Python ints are refused here
  // instead of wrapping in the casts below. For example, 0x10000 is refused as a landblock, and
  // 0x100000000 is refused as a surface.
  if (landblock < 0 || landblock > 0xFFFF) {
    throw py::value_error(fmt::format("landblock {} is not a landblock number (0 to 0xFFFF)", landblock));
  }
  if (surface < 0 || surface > 0xFFFFFFFFLL) {
    throw py::value_error(fmt::format("{} is not a 32-bit identifier", surface));
  }
  const auto did = static_cast<std::uint32_t>(surface);
  // not_a_surface returns a reason only for an identifier that cannot be a Surface. That reason
  // becomes the ValueError's message.
  if (const auto reason = workbench::not_a_surface(did)) throw py::value_error(*reason);
  const GivenArchive portal = given_archive(portal_arg);
  const GivenArchive cell = given_archive(cell_arg);
  check_roles(portal, &cell);
  // Every Python object has been converted by this point. The GIL stays released until the
  // function returns, since the count is a plain integer.
  const py::gil_scoped_release released;
  const PolygonRefCounts counts =
      count_polygon_refs_in_landblock(*portal.database, *cell.database, static_cast<std::uint16_t>(landblock));
  const auto found = counts.find(did);
  // A surface that no polygon of the landblock references counts 0; it is not an error.
  return found == counts.end() ? 0 : found->second;
}

}  // namespace

void register_world(py::module_& m) {
  // jobs is keyword-only; portal and cell may be given by position.
  m.def("world_uses", &world_uses, py::arg("portal"), py::arg("cell"), py::kw_only(), py::arg("jobs") = 0,
        "Counts the polygon references of every surface in every landblock, as `tarnvale uses` does: "
        "{landblock: {surface: refs}}, the pairs of its by_landblock.csv (a landblock without references is "
        "absent). portal and cell are Archives or paths. jobs landblocks are counted at once (0: one per core). "
        "The GIL is released; Ctrl-C raises KeyboardInterrupt promptly.");
  m.def("count_refs", &count_refs, py::arg("portal"), py::arg("cell"), py::arg("landblock"), py::arg("surface"),
        "The references to one surface in one landblock (0 to 0xFFFF), as surface-dump --sample-uses counts them. "
        "portal and cell are Archives or paths.");
}

}  // namespace tarnvale::python
