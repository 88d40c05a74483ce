// tarnvale.Model: the material model from Python. It reads a model file or
// takes the built-in model, trains one on feature vectors, and predicts for
// a Surface or for rows of material features.
#include "model.hpp"

#include <string>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "errors.hpp"
#include "python_value.hpp"
#include "surface.hpp"
#include "tarnvale/dat/default_material_model.hpp"

#include "registration.hpp"

namespace tarnvale::python {

namespace py = pybind11;

// The lock lets only one caller predict on this Model at a time. Separate Model objects predict in
// parallel, and the mutable mutex lets this const method lock it.
std::vector<std::vector<float>> Model::predict(std::span<const MaterialFeatures> rows) const {
  const std::lock_guard lock(predicting_);
  return model_->predict(rows);
}

// A function-local static is created once, even when called from several threads. Every caller
// gets the same Model and therefore the same lock.
const std::shared_ptr<Model>& default_model() {
  // The built-in model lives as long as the program: the pointer owns nothing.
  static const auto model =
      std::make_shared<Model>(std::shared_ptr<const MaterialModel>(&default_material_model(), [](const auto*) {}));
  return model;
}

namespace {

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

// This is signed, so it compares directly with numpy's shapes and sizes.
constexpr auto kFeatures = static_cast<py::ssize_t>(kMaterialFeatureCount);

// Takes the model by value and moves it into shared, const ownership.
std::shared_ptr<Model> owning(MaterialModel model) {
  return std::make_shared<Model>(std::make_shared<const MaterialModel>(std::move(model)));
}

// Writes the shape as Python prints a tuple: "(102,)" for one dimension, "(3, 102)" for two and
// "()" for none.
std::string shape_text(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t d = 0; d < array.ndim(); ++d) text += fmt::format("{}{}", d ? ", " : "", array.shape(d));
  return text + (array.ndim() == 1 ? ",)" : ")");
}

// ensure converts to a C-contiguous float32 array, copying when the input is of another type or
// layout. It gives a null array when the input cannot be converted, which becomes TypeError here.
FloatArray float_array(const py::handle& x, const char* what) {
  auto array = FloatArray::ensure(x);
  if (!array) throw py::type_error(fmt::format("{} must be an array of numbers convertible to float32", what));
  return array;
}

// Rows of features from a vector of 102 or an (n, 102) array, whose shape
// the caller has checked: copied, as the model reads whole vectors.
std::vector<MaterialFeatures> rows_of(const FloatArray& array) {
  // The row count is the element count divided by the feature count. For example, shape (3, 102)
  // holds 306 elements and gives 3 rows, and shape (102,) gives 1.
  std::vector<MaterialFeatures> rows(static_cast<std::size_t>(array.size()) / kMaterialFeatureCount);
  const float* data = array.data();
  for (MaterialFeatures& row : rows) {
    // This relies on the C-contiguous layout that float_array guarantees: each row's features are
    // adjacent.
    std::copy(data, data + kMaterialFeatureCount, row.begin());
    data += kMaterialFeatureCount;
  }
  return rows;
}

// Other Python threads run while this one waits for the model's lock or computes. The rows are C++
// memory, so they need no GIL.
std::vector<std::vector<float>> predict_released(const Model& model, std::span<const MaterialFeatures> rows) {
  const py::gil_scoped_release released;
  return model.predict(rows);
}

// Pairs the i-th probability with the i-th category. decimal_double makes each value print as its
// short float text.
py::dict by_category(const Model& model, const std::vector<float>& probabilities) {
  const auto& categories = model.material_model().categories();
  py::dict out;
  for (std::size_t c = 0; c < categories.size(); ++c) out[py::str(categories[c])] = decimal_double(probabilities[c]);
  return out;
}

// The result has shape (rows, categories) and is filled row after row, each row's probabilities
// copied in order.
py::array_t<float> as_matrix(const std::vector<std::vector<float>>& rows, std::size_t categories) {
  py::array_t<float> out(std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows.size()),
                                                  static_cast<py::ssize_t>(categories)});
  float* data = out.mutable_data();
  for (const auto& row : rows) data = std::copy(row.begin(), row.end(), data);
  return out;
}

// Surface is checked first, because a Surface would fail the array conversion with TypeError. A
// vector of 102 gives a dict, and (n, 102) gives an (n, categories) matrix, which is (0,
// categories) for n = 0. Any other shape raises ValueError naming that shape.
py::object predict(const Model& model, const py::object& x) {
  if (py::isinstance<Surface>(x)) {
    // The features are computed before predict_released, because material_features releases the
    // GIL itself and must not be called inside another release.
    const MaterialFeatures features = x.cast<const Surface&>().material_features();  // releases the GIL itself
    return by_category(model, predict_released(model, std::span(&features, 1)).front());
  }
  const FloatArray array = float_array(x, "x");
  if (array.ndim() == 1 && array.shape(0) == kFeatures) {
    return by_category(model, predict_released(model, rows_of(array)).front());
  }
  if (array.ndim() == 2 && array.shape(1) == kFeatures) {
    return as_matrix(predict_released(model, rows_of(array)), model.material_model().categories().size());
  }
  throw py::value_error(fmt::format("x must be a Surface, a vector of {0} material features or an array of shape "
                                    "(n, {0}), not an array of shape {1}",
                                    kFeatures, shape_text(array)));
}

// The labels of n rows: a sequence of n str.
std::vector<std::string> texts_of(const py::handle& values, std::size_t n, const char* what) {
  // A str is itself a sequence of characters, so it is rejected explicitly: "abc" is not three
  // labels.
  if (py::isinstance<py::str>(values) || !py::isinstance<py::sequence>(values)) {
    throw py::type_error(fmt::format("{} must be a sequence of str, one for each row", what));
  }
  const auto sequence = py::reinterpret_borrow<py::sequence>(values);
  // The label count must equal the row count exactly.
  if (sequence.size() != n) {
    throw py::value_error(fmt::format("{} has {} items for {} rows of features", what, sequence.size(), n));
  }
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < n; ++i) {
    // Held as an object: a sequence such as a numpy array makes its items
    // as they are asked for, and a borrowed handle would outlive them.
    const py::object item = sequence[i];
    if (!py::isinstance<py::str>(item)) throw py::type_error(fmt::format("{} must hold only str", what));
    texts.push_back(item.cast<std::string>());
  }
  return texts;
}

// Each row's source: the name given for each row, one name for all, or,
// with none given, one unnamed source.
std::vector<std::string> sources_of(const py::object& sources, std::size_t n) {
  // None gives n empty names, all in one unnamed source. A single str gives that name n times.
  if (sources.is_none()) return std::vector<std::string>(n);
  if (py::isinstance<py::str>(sources)) return std::vector<std::string>(n, sources.cast<std::string>());
  return texts_of(sources, n, "sources");
}

// Checks the shape, the labels and the sources, and builds one LabelledSurface per row. It then
// trains without the GIL and turns the library's failure text into ValueError. Every input has
// been copied into C++ values before the release.
std::shared_ptr<Model> train(const py::object& features, const py::object& categories, const py::object& sources) {
  const FloatArray array = float_array(features, "features");
  if (array.ndim() != 2 || array.shape(1) != kFeatures) {
    throw py::value_error(fmt::format("features must be an array of shape (n, {}), not of shape {}", kFeatures,
                                      shape_text(array)));
  }
  const std::vector<MaterialFeatures> rows = rows_of(array);
  const std::vector<std::string> names = texts_of(categories, rows.size(), "categories");
  const std::vector<std::string> from = sources_of(sources, rows.size());
  std::vector<LabelledSurface> surfaces;
  for (std::size_t i = 0; i < rows.size(); ++i) surfaces.push_back({rows[i], names[i], from[i]});
  // The immediately invoked lambda ends the release before the result is checked, because raising
  // a Python exception needs the GIL.
  auto model = [&] {
    const py::gil_scoped_release released;
    return MaterialModel::train(surfaces);
  }();
  if (!model) throw py::value_error("cannot train a model: " + model.error());
  return owning(std::move(*model));
}

// The text serves both as str() and as the single entry of `messages`.
[[noreturn]] void raise_model_error(const std::string& text) { throw ModuleError(ErrorKind::Model, text, {text}); }

std::shared_ptr<Model> load(const std::filesystem::path& path) {
  // Done before loading, so a missing file or a directory raises an OSError subclass instead of
  // ModelError.
  refuse_unreadable(path);
  auto model = [&] {
    const py::gil_scoped_release released;
    return MaterialModel::load(path);
  }();
  if (!model) raise_model_error(model.error());
  return owning(std::move(*model));
}

std::shared_ptr<Model> from_bytes(const py::bytes& data) {
  // The view points into the Python bytes object without copying, so the GIL stays held while it
  // is parsed.
  const std::string_view view(data);
  auto model = MaterialModel::from_bytes(
      std::span(reinterpret_cast<const std::uint8_t*>(view.data()), view.size()), "the data");
  if (!model) raise_model_error(model.error());
  return owning(std::move(*model));
}

void save(const Model& model, const std::filesystem::path& path) {
  auto saved = [&] {
    const py::gil_scoped_release released;
    return model.material_model().save(path);
  }();
  if (!saved) {
    // No error number is given, so this raises plain OSError rather than one of its subclasses.
    PyErr_SetString(PyExc_OSError, saved.error().c_str());
    throw py::error_already_set();
  }
}

// Copies the serialised model into a new bytes object.
py::bytes to_bytes(const Model& model) {
  const std::vector<std::uint8_t> bytes = model.material_model().to_bytes();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

py::object optional_float(const std::optional<double>& value) {
  return value ? py::object(py::float_(*value)) : py::object(py::none());
}

// Builds one dict per source. Its counts are keyed by category name, in the model's category order
// and read by the same index.
py::list sources_list(const Model& model) {
  const MaterialModel& m = model.material_model();
  py::list out;
  for (const ModelSource& source : m.sources()) {
    py::dict counts;
    for (std::size_t c = 0; c < m.categories().size(); ++c) counts[py::str(m.categories()[c])] = source.counts[c];
    py::dict entry;
    entry["name"] = source.name;
    entry["counts"] = counts;
    entry["held_out_accuracy"] = optional_float(source.held_out_accuracy);
    out.append(entry);
  }
  return out;
}

}  // namespace

void register_model(py::module_& m) {
  // Held by shared_ptr, so default_model()'s single instance can be handed to Python and shared
  // with Surface.model.
  py::class_<Model, std::shared_ptr<Model>>(
      m, "Model",
      "A material model: gradient-boosted trees that give each surface a probability for each category they were "
      "trained on, from its material features. Model.default() is the one the survey uses.")
      .def_static("load", &load, py::arg("path"),
                  "Reads a model file (as `tarnvale model train` and Model.save write it). Raises ModelError, with "
                  "the text the tools print, for a file that is damaged, truncated, of another version or no "
                  "model; FileNotFoundError, IsADirectoryError, ... where the operating system refuses the path.")
      .def_static("default", [] { return default_model(); },
                  "The built-in model, trained on free game art, that the survey and Surface.model use.")
      .def_static("from_bytes", &from_bytes, py::arg("data"),
                  "A model from the bytes of a model file (to_bytes()); ModelError as for load.")
      .def_static("train", &train, py::arg("features"), py::arg("categories"), py::arg("sources") = py::none(),
                  "Trains a model on rows of material features, a float32-convertible array of shape (n, 102), "
                  "with each row's category (a sequence of n str) and optionally where each came from (a "
                  "sequence of n str, or one str for all). Its categories are the distinct names in byte order. "
                  "With several sources a model is also trained without each and measured on it: the sources' "
                  "held-out accuracies. Raises ValueError with the library's reason for rows it cannot learn from "
                  "(none, a single category, a category no override table could hold).")
      .def_property_readonly("categories", [](const Model& model) { return model.material_model().categories(); },
                             "The categories, in the order of predict's columns.")
      .def_property_readonly("sources", &sources_list,
                             "Where the training surfaces came from, as dicts {name, counts, held_out_accuracy}: "
                             "counts by category, and the accuracy on that source of a model trained without it "
                             "(None for a single source).")
      .def_property_readonly(
          "held_out_accuracy", [](const Model& model) { return optional_float(model.material_model().held_out_accuracy()); },
          "The share of all sources' surfaces named right by models trained without their source; None for a "
          "model of one source.")
      .def("predict", &predict, py::arg("x"),
           "The probability of each category for a Surface or a vector of its 102 material features, as a dict "
           "category -> probability; for an array of shape (n, 102), a numpy.float32 array of shape (n, "
           "len(categories)) with a row per surface. Anything else raises ValueError (a wrong shape) or "
           "TypeError (not numbers).")
      .def("save", &save, py::arg("path"),
           "Writes the model file at path, atomically; OSError with the reason where it cannot.")
      .def("to_bytes", &to_bytes, "The bytes of the model file.")
      .def("__repr__", [](const Model& model) {
        // The count comes from the model's category list.
        return fmt::format("<tarnvale.Model of {} categories>", model.material_model().categories().size());
      });
}

}  // namespace tarnvale::python
