// The override table from Python: tarnvale.read_override_table and
// tarnvale.write_override_table, rows as dicts {did, category, note}.
#include "override_tables.hpp"

#include <fmt/format.h>
#include <pybind11/stl/filesystem.h>

#include "errors.hpp"
#include "tarnvale/workbench/output/output_file.hpp"

#include "registration.hpp"

namespace tarnvale::python {

namespace py = pybind11;

namespace {

// did becomes a Python int, and category and note become str.
py::dict row_of(const CategoryOverride& entry) {
  py::dict row;
  row["did"] = entry.did;
  row["category"] = entry.category;
  row["note"] = entry.note;
  return row;
}

// load_table raises on any problem, so rows are built only for a table without problems, in the
// order of entries().
py::list read_table(const std::filesystem::path& path) {
  const OverrideTable table = load_table(path);
  py::list rows;
  for (const CategoryOverride& entry : table.entries()) rows.append(row_of(entry));
  return rows;
}

// An optional key that is absent gives an empty string. A required key that is absent raises
// KeyError from the lookup, and a value that is not a str raises TypeError. Checking through
// __contains__ works for any mapping, not only dict.
std::string text_field(const py::handle& row, const char* key, bool required) {
  if (!required && !row.attr("__contains__")(key).cast<bool>()) return {};
  const py::object value = row[py::str(key)];
  if (!py::isinstance<py::str>(value)) throw py::type_error(fmt::format("an override's {} must be a str", key));
  return value.cast<std::string>();
}

CategoryOverride entry_of(const py::handle& row) {
  // Accepts a dict or any object with a keys attribute.
  if (!py::isinstance<py::dict>(row) && !py::hasattr(row, "keys")) {
    throw py::type_error("an override is a mapping with did, category and optionally note");
  }
  const py::object did = row[py::str("did")];
  // bool is a subclass of int, so True passes this check as did 1.
  if (!py::isinstance<py::int_>(did)) throw py::type_error("an override's did must be an int");
  const auto number = did.cast<long long>();
  // The valid range is 0 to 4294967295. For example, -1 or 4294967296 raises ValueError.
  if (number < 0 || number > 0xFFFFFFFFLL) throw py::value_error(fmt::format("{} is not a 32-bit identifier", number));
  // line is 0 because the entry comes from Python, not from a line of a file.
  return CategoryOverride{.did = static_cast<std::uint32_t>(number),
                          .category = text_field(row, "category", true),
                          .note = text_field(row, "note", false),
                          .line = 0};
}

void write_table(const std::filesystem::path& path, const py::iterable& rows) {
  // The rows in the format of a new table, read back before anything is
  // written: a table that its own reader would reject is never written.
  const OverrideTable format = OverrideTable::empty();
  // The text starts with the empty table's own text, so the written file begins as a new table
  // does.
  std::string text = format.text();
  // Each row is converted while the GIL is held. A row that raises stops the loop before anything
  // is written.
  for (const py::handle row : rows) text += format.format_record(entry_of(row));
  // The problems name the path and the line numbers of the text about to be written.
  if (auto parsed = OverrideTable::parse(text); !parsed) raise_table_problems(path, parsed.error());
  auto written = [&] {
    const py::gil_scoped_release released;
    // Runs without the GIL. A failure becomes an OSError with the error's one-line text and no
    // number.
    return workbench::write_file(path, text);
  }();
  if (!written) {
    PyErr_SetString(PyExc_OSError, written.error().one_line().c_str());
    throw py::error_already_set();
  }
}

}  // namespace

OverrideTable load_table(const std::filesystem::path& path) {
  // A missing path or a directory raises an OSError subclass before the reader runs.
  refuse_unreadable(path);  // the table's reader would make it a problem of the file as a whole
  auto table = [&] {
    const py::gil_scoped_release released;
    return load_override_table(path);
  }();
  // Every problem is reported together, in one OverrideTableError.
  if (!table) raise_table_problems(path, table.error());
  return std::move(*table);
}

void register_override_tables(py::module_& m) {
  m.def("read_override_table", &read_table, py::arg("path"),
        "The overrides of the category override table at path, in line order, as dicts {did, category, note} (note "
        "\"\" where the table has none). Raises OverrideTableError listing every problem as `tarnvale overrides "
        "check` prints it, FileNotFoundError or IsADirectoryError where the operating system refuses the path.");
  m.def("write_override_table", &write_table, py::arg("path"), py::arg("rows"),
        "Writes rows (mappings with did, category and optionally note) as an override table with the header "
        "did,category,note, atomically: the file takes its name only once complete. Rows the table's reader would "
        "reject raise OverrideTableError, naming the lines they would have had, and nothing is written.");
}

}  // namespace tarnvale::python
