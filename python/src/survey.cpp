// tarnvale.survey: the rows of surfaces.jsonl without writing a file.
#include <optional>

#include <pybind11/pybind11.h>
#include <pybind11/stl/filesystem.h>

#include "archive.hpp"
#include "arguments.hpp"
#include "errors.hpp"
#include "interruptible.hpp"
#include "model.hpp"
#include "override_tables.hpp"
#include "python_value.hpp"
#include "tarnvale/workbench/baseline/baseline.hpp"
#include "tarnvale/workbench/baseline/removed_table.hpp"
#include "tarnvale/dat/default_material_model.hpp"
#include "tarnvale/workbench/survey/survey_rows.hpp"

#include "registration.hpp"

namespace tarnvale::python {

namespace py = pybind11;

namespace {

// The removed surfaces as dicts with the keys of removed.csv's columns.
py::list removed_list(const std::vector<workbench::RemovedSurface>& removed) {
  // The list is sized up front and filled by index. Each row's cells are read by the same index as
  // the column keys, so removed_cells must give at least one cell per column.
  py::list list(removed.size());
  const std::vector<std::string> keys = workbench::removed_columns();
  for (std::size_t i = 0; i < removed.size(); ++i) {
    const std::vector<std::string> cells = workbench::removed_cells(removed[i]);
    py::dict item;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      // An empty cell becomes None rather than an empty string. For example, a removed surface
      // that did not move has an empty moved_to, so its dict holds moved_to: None.
      item[py::str(keys[k])] = cells[k].empty() ? py::object(py::none()) : py::object(py::str(cells[k]));
    }
    list[i] = item;
  }
  return list;
}

// The model a survey uses: a Model's, the built-in one for True, none for
// False or None. The Model object outlives the survey: the caller holds it.
const MaterialModel* model_of(const py::object& model) {
  if (model.is_none()) return nullptr;
  // Python's True and False are tested as bool before the Model check. True gives the built-in
  // model, held by reference for the whole process. False, like None, gives no model, so the rows
  // carry no model opinion. Any other object raises TypeError.
  if (py::isinstance<py::bool_>(model)) return model.cast<bool>() ? &default_material_model() : nullptr;
  if (py::isinstance<Model>(model)) return &model.cast<const Model&>().material_model();
  throw py::type_error("model must be a Model, True (the built-in model), False or None");
}

py::object survey(const py::object& portal_arg, const py::object& cell_arg, int jobs_arg, const py::object& overrides,
                  const py::object& baseline_arg, const py::object& model_arg) {
  // Every argument is checked and converted before any work starts. A bad model or jobs value
  // raises before the baseline is read or an archive is opened.
  const MaterialModel* model = model_of(model_arg);
  const unsigned jobs = jobs_of(jobs_arg);
  std::optional<OverrideTable> table;
  if (!overrides.is_none()) table = load_table(overrides.cast<std::filesystem::path>());
  std::optional<workbench::Baseline> baseline;
  if (!baseline_arg.is_none()) {
    const auto dir = baseline_arg.cast<std::filesystem::path>();
    // The lambda is invoked at once and releases the GIL only while the baseline is read. The GIL
    // is held again when the lambda returns, so raise_chain can build the Python exception.
    auto read = [&] {
      const py::gil_scoped_release release;
      return workbench::read_baseline(dir, jobs);
    }();
    if (!read) raise_chain(ErrorKind::Baseline, read.error());
    baseline = std::move(*read);
  }
  const GivenArchive portal = given_archive(portal_arg);
  std::optional<GivenArchive> cell;
  if (!cell_arg.is_none()) cell = given_archive(cell_arg);
  // Without a cell archive, check_roles receives a null pointer and checks the portal alone.
  check_roles(portal, cell ? &*cell : nullptr);

  const workbench::SurveyResult result = run_interruptible([&] {
    // The inputs point into the optionals of this frame, which outlive the survey run. A null
    // pointer marks each part that was not given.
    const workbench::SurveyInputs inputs{.portal = *portal.database,
                                         .cell = cell ? cell->database.get() : nullptr,
                                         .table = table ? &*table : nullptr,
                                         .baseline = baseline ? &*baseline : nullptr,
                                         .model = model};
    // A stream with no buffer discards every write, so the survey's progress text goes nowhere.
    std::ostream nowhere(nullptr);
    auto surveyed = workbench::survey_rows(inputs, jobs, nullptr, nowhere, false);
    if (!surveyed) raise_chain(ErrorKind::Dat, surveyed.error());
    return std::move(*surveyed);
  });
  // The columns are taken once from the result, so every row's dict is built with the same keys.
  const workbench::SurveyColumns columns = result.columns();
  py::list rows(result.rows.size());
  for (std::size_t i = 0; i < result.rows.size(); ++i) {
    rows[i] = python_value(workbench::json_object(result.rows[i], columns));
  }
  // A result with changes exists only when a baseline was given; only then is the return value the
  // (rows, removed) pair.
  if (!result.changes) return rows;
  return py::make_tuple(rows, removed_list(result.changes->removed));
}

}  // namespace

void register_survey(py::module_& m) {
  m.def("survey", &survey, py::arg("portal"), py::arg("cell") = py::none(), py::kw_only(), py::arg("jobs") = 0,
        py::arg("overrides") = py::none(), py::arg("baseline") = py::none(), py::arg("model") = true,
        "Surveys every Surface of the portal archive as `tarnvale survey` does and returns its rows: one dict per "
        "surface in identifier order, with the keys and values of surfaces.jsonl. With a cell archive the rows "
        "gain refs and landblocks; with an override table (a path) override and final. With a baseline (an earlier "
        "survey's output directory) the rows gain change, and the result is the pair (rows, removed): removed "
        "lists the baseline's surfaces that are gone as dicts with the keys of removed.csv (did, picture, moved_to, "
        "note; None where the file has an empty cell). Raises BaselineError for a baseline that cannot be used. "
        "The rows' model and model_confidence are the material model's opinion: the built-in one, a Model's "
        "(model=Model.load(path)), or None with model=False. "
        "Writes no file. portal and "
        "cell are Archives or paths; jobs surfaces are decoded at once (0: one per core). The GIL is released; "
        "Ctrl-C raises KeyboardInterrupt promptly.");
}

}  // namespace tarnvale::python
