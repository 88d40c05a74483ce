/*
 * Exposes archives to Python as the Archive class, with opening, membership, listing, reading raw
 * records and decoding surfaces. An Archive holds a shared pointer to its opened database. Each
 * method takes its own copy through database(), which raises once close() has dropped it. Opening
 * and reading run with the GIL released so other Python threads can go on. given_archive lets
 * module functions accept either an Archive or a path, which it opens for that call.
 */
#include "archive.hpp"

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <fmt/format.h>

#include "errors.hpp"
#include "surface.hpp"

#include "registration.hpp"

namespace tarnvale::python {

namespace py = pybind11;

namespace {

std::shared_ptr<const DatDatabase> open_archive(const std::filesystem::path& path) {
  // A directory is refused before any open is tried.
  refuse_directory(path);
  auto opened = [&] {
    // Only the open itself runs without the GIL; the error is raised after the lambda returns and
    // the GIL is held again.
    const py::gil_scoped_release released;
    return DatDatabase::open(path);
  }();
  if (!opened) raise_open_error(opened.error(), path);
  // The database moves into a shared pointer so the Archive and any running call can each hold it.
  return std::make_shared<const DatDatabase>(std::move(*opened));
}

// An identifier as Python gives it, or nothing for an int out of the
// 32-bit range or an object that is no int.
std::optional<std::uint32_t> identifier_of(const py::handle& value) {
  // Python's bool is a subclass of int, so without this check True would be taken as identifier 1.
  if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value)) return std::nullopt;
  int overflow = 0;
  // Ints beyond long long set the overflow flag; negative values and values above 0xFFFFFFFF are
  // rejected too, so -1 and 2**32 both give nothing.
  const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (overflow != 0 || number < 0 || number > 0xFFFFFFFFLL) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

py::bytes read_record(const Archive& archive, std::uint32_t did) {
  // The local copy keeps the database alive for this read even if the archive is closed meanwhile.
  const auto database = archive.database();
  auto bytes = [&] {
    const py::gil_scoped_release released;
    return database->get_file(did);
  }();
  if (!bytes) {
    // A missing identifier raises KeyError, as a mapping lookup does.
    if (bytes.error().get_if<DatError::NotFound>() != nullptr) throw py::key_error(bytes.error().message());
    // Anything else is the archive's failure: a broken block chain, a read.
    raise_chain(ErrorKind::Dat, with_context(fmt::format("get_file 0x{:08X}", did), bytes.error()));
  }
  return py::bytes(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

py::list sorted_ids(const Archive& archive) {
  const auto database = archive.database();
  // The list is sized up front and filled by index.
  py::list ids(database->entries().size());
  std::size_t i = 0;
  // The directory index is kept in ascending order.
  for (const DatFileEntry& entry : database->entries()) ids[i++] = py::int_(entry.id);
  return ids;
}

}  // namespace

// path_ is declared before database_, so it is set first; the parameter has been moved from, which
// is why open_archive reads path_.
Archive::Archive(std::filesystem::path path) : path_(std::move(path)), database_(open_archive(path_)) {}

std::shared_ptr<const DatDatabase> Archive::database() const {
  // A closed archive raises ValueError naming its path.
  if (!database_) throw py::value_error("the archive " + path_.string() + " is closed");
  return database_;
}

GivenArchive given_archive(const py::object& archive_or_path) {
  // An Archive is used as it stands and shares its database; a closed one raises through
  // database().
  if (py::isinstance<Archive>(archive_or_path)) {
    const auto& archive = archive_or_path.cast<const Archive&>();
    return {archive.database(), archive.path()};
  }
  // Accepts str and any object with __fspath__; every other type raises TypeError naming the type.
  if (!py::isinstance<py::str>(archive_or_path) && !py::hasattr(archive_or_path, "__fspath__")) {
    throw py::type_error("expected an Archive or a path, not " +
                         py::str(archive_or_path.get_type().attr("__name__")).cast<std::string>());
  }
  const auto path = archive_or_path.cast<std::filesystem::path>();
  // A path is opened afresh, and the database stays alive only while some holder keeps the
  // returned pointer.
  return {open_archive(path), path};
}

void register_archive(py::module_& m) {
  // __exit__ closes the archive and returns None, so an exception raised in the with block still
  // propagates.
  py::class_<Archive>(m, "Archive",
                      "An archive opened for reading: a portal or a cell archive. A context manager; close() may be "
                      "called more than once.")
      .def(py::init<std::filesystem::path>(), py::arg("path"),
           "Opens the archive at path and reads its directory. Raises FileNotFoundError, IsADirectoryError, ... "
           "where the operating system refuses the path, DatError for a file that is no archive or is damaged.")
      .def_property_readonly("path", &Archive::path, "The path the archive was opened from, as a pathlib.Path.")
      .def_property_readonly("closed", &Archive::closed, "Whether close() was called.")
      .def("close", &Archive::close, "Closes the archive; closing it again does nothing.")
      .def("__enter__", [](Archive& self) -> Archive& { return self; }, py::return_value_policy::reference_internal)
      .def("__exit__", [](Archive& self, const py::args&) { self.close(); })
      .def("__len__", [](const Archive& self) { return self.database()->entries().size(); },
           "The number of records in the directory.")
      .def(
          "__contains__",
          [](const Archive& self, const py::object& did) {
            // An identifier that is no int or is out of range answers False rather than raising.
            const auto id = identifier_of(did);
            // A closed archive still raises ValueError through database().
            return id && self.database()->entries().find(*id) != nullptr;
          },
          "Whether the directory holds a record with this identifier.")
      .def("ids", &sorted_ids, "Every identifier in the directory, ascending.")
      .def("read", &read_record, py::arg("did"),
           "The record's bytes, decompressed when it is stored compressed. Raises KeyError for an identifier the "
           "archive does not hold, DatError for one the archive cannot give (a broken block chain, a failed read).")
      .def("surface", &decode_surface_of, py::arg("did"),
           "Decodes the Surface with this identifier (a palette is fetched from the same archive). Raises "
           "ValueError for an identifier of another kind of record, KeyError for one the archive does not hold, "
           "DatError where the archive cannot give a record it needs (missing, a broken block chain, a failed read), "
           "ReadError for a record that was read and does not parse, TextureDecodeError for pixels that cannot be "
           "converted.")
      .def("__repr__", [](const Archive& self) {
        // A closed archive is marked in its repr while its path stays shown.
        return "<tarnvale.Archive " + self.path().string() + (self.closed() ? " (closed)>" : ">");
      });
}

}  // namespace tarnvale::python
