/*
 * Wraps a decoded surface for Python, with an assessment and a model proposal that are each
 * computed on first use and cached. decode_surface_of builds a Surface from an archive and sorts
 * decode failures into the module's error kinds. register_surface exposes the facts as read-only
 * properties. assessment() releases the GIL itself, and a release must not be nested, so callers
 * obtain the assessment before starting their own release.
 */
#include "surface.hpp"

#include <cmath>

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "archive.hpp"
#include "tarnvale/workbench/archive/surface_did.hpp"
#include "errors.hpp"
#include "model.hpp"
#include "python_value.hpp"
#include "tarnvale/workbench/survey/survey_table.hpp"
#include "tarnvale/dat/appearance.hpp"
#include "tarnvale/dat/material_features.hpp"

#include "registration.hpp"

namespace tarnvale::python {

namespace py = pybind11;

const SurfaceAssessment& Surface::assessment() const {
  // Measuring a large image takes a while: other Python threads run meanwhile.
  const py::gil_scoped_release released;
  // call_once lets the first caller compute the result while concurrent callers wait for it. If
  // assess_surface throws, nothing is stored and the next call tries again.
  std::call_once(assessed_, [this] { assessment_ = assess_surface(image_); });
  return *assessment_;
}

namespace {

MaterialFeatures features_of(const DecodedSurface& image, const SurfaceAssessment& assessed) {
  // Combines the appearance descriptor, the colour statistics and the heuristic category, the same
  // inputs a material model reads.
  return tarnvale::material_features(
      {describe_appearance(image.pixels, image.width, image.height), assessed.stats, assessed.category});
}

}  // namespace

MaterialFeatures Surface::material_features() const {
  const SurfaceAssessment& assessed = assessment();
  const py::gil_scoped_release released;
  return features_of(image_, assessed);
}

const ModelProposal& Surface::model_proposal() const {
  const SurfaceAssessment& assessed = assessment();  // releases the GIL itself: not inside the release below
  const Model& model = *default_model();
  const py::gil_scoped_release released;
  // The built-in model's predict takes that model's lock. The most probable category index and its
  // probability are cached once per surface.
  std::call_once(proposed_, [&] {
    const MaterialFeatures features = features_of(image_, assessed);
    proposal_ = most_probable(model.predict(std::span(&features, 1)).front());
  });
  return *proposal_;
}

std::unique_ptr<Surface> decode_surface_of(const Archive& archive, std::uint32_t did) {
  // An identifier that is not a surface raises ValueError with the workbench's reason, and one
  // absent from the archive raises KeyError, both before any decoding.
  if (const auto reason = workbench::not_a_surface(did)) throw py::value_error(*reason);
  const auto database = archive.database();
  if (database->entries().find(did) == nullptr) throw py::key_error(DatError(DatError::NotFound{did}).message());
  auto decoded = [&] {
    const py::gil_scoped_release released;
    return decode_surface(*database, did);
  }();
  if (!decoded) {
    const auto messages = decoded.error().messages();
    // This counts as a conversion failure only when the chain has more than one message and its
    // outermost is kTextureConversionStep. A chain of just that step is treated as a ReadError.
    const bool conversion = messages.size() > 1 && messages.front() == kTextureConversionStep;
    // Archive faults take precedence, so a failure from the archive is a DatError even when the
    // conversion check also matches.
    const ErrorKind kind = decoded.error().from_archive() ? ErrorKind::Dat
                           : conversion                   ? ErrorKind::TextureDecode
                                                          : ErrorKind::Read;
    raise_chain(kind, decoded.error());
  }
  return std::make_unique<Surface>(did, std::move(*decoded));
}

namespace {

// The pixels as a read-only (height, width, 4) view of the surface's own
// buffer, which the array keeps alive through its base object.
py::array rgba_view(const py::object& self) {
  const Surface& surface = self.cast<const Surface&>();
  const DecodedSurface& image = surface.image();
  const auto height = static_cast<py::ssize_t>(image.height);
  const auto width = static_cast<py::ssize_t>(image.width);
  // The row-major strides (width*4, 4, 1) address the decoded buffer directly. Passing self as the
  // base keeps the Surface alive while the array exists.
  py::array_t<std::uint8_t> view(std::vector<py::ssize_t>{height, width, 4}, std::vector<py::ssize_t>{width * 4, 4, 1},
                                 image.pixels.data(), self);
  // Read-only, so Python cannot change the pixels that the cached assessment and proposal were
  // measured from.
  view.attr("setflags")(py::arg("write") = false);
  return view;
}

py::dict statistics_of(const Surface& surface) {
  // Values and column names are paired by index.
  const std::vector<float> values = workbench::statistics(surface.assessment().stats);
  const std::vector<std::string> names = workbench::statistic_columns();
  py::dict stats;
  for (std::size_t i = 0; i < values.size(); ++i) stats[py::str(names[i])] = decimal_double(values[i]);
  return stats;
}

// The appearance descriptor as a new numpy.float32 vector: the same numbers
// the survey finds look-alikes with (tarnvale/dat/appearance.hpp).
py::array_t<float> descriptor_of(const Surface& surface) {
  const DecodedSurface& image = surface.image();
  // Computed again on every access, without the GIL, and copied into a new array.
  const AppearanceDescriptor descriptor = [&] {
    const py::gil_scoped_release released;
    return describe_appearance(image.pixels, image.width, image.height);
  }();
  py::array_t<float> out(static_cast<py::ssize_t>(descriptor.size()));
  std::copy(descriptor.begin(), descriptor.end(), out.mutable_data());
  return out;
}

// What the material model reads of the surface, as a new numpy.float32
// vector (tarnvale/dat/material_features.hpp).
py::array_t<float> material_features_of(const Surface& surface) {
  // material_features() handles the GIL itself. The result is copied, so the array does not share
  // the Surface's memory.
  const MaterialFeatures features = surface.material_features();
  py::array_t<float> out(static_cast<py::ssize_t>(features.size()));
  std::copy(features.begin(), features.end(), out.mutable_data());
  return out;
}

// A probability as the survey writes it: two decimals, halves rounded up.
double two_decimals(float probability) { return std::floor(static_cast<double>(probability) * 100 + 0.5) / 100; }

py::object optional_text(const std::optional<std::string>& text) {
  return text ? py::object(py::str(*text)) : py::object(py::none());
}

}  // namespace

void register_surface(py::module_& m) {
  // One property a fact: a new fact of a surface is one more line here.
  py::class_<Surface>(m, "Surface", "A decoded Surface: its pixels, its facts and what the report says of it.")
      .def_property_readonly("did", &Surface::did, "The Surface's identifier.")
      .def_property_readonly("rgba", &rgba_view,
                             "The pixels as a read-only numpy.uint8 array of shape (height, width, 4), RGBA, rows "
                             "top to bottom; a view of the decoded buffer, not a copy.")
      .def_property_readonly("width", [](const Surface& s) { return s.image().width; }, "Width in pixels.")
      .def_property_readonly("height", [](const Surface& s) { return s.image().height; }, "Height in pixels.")
      .def_property_readonly(
          "format",
          [](const Surface& s) {
            // A surface without a pixel format gives None.
            return optional_text(s.image().format ? std::optional(to_string(*s.image().format)) : std::nullopt);
          },
          "The texture's pixel format as the survey's table names it (\"Dxt5\", \"R8G8B8\", \"P8\", ...); None "
          "for a solid colour.")
      .def_property_readonly("solid", [](const Surface& s) { return s.image().solid; },
                             "Whether the Surface is a solid colour (decoded as one pixel).")
      .def_property_readonly("surface_type", [](const Surface& s) { return s.image().surface_type; },
                             "The Surface's flag word.")
      .def_property_readonly(
          "texture", [](const Surface& s) { return s.image().texture_id; },
          "The identifier of the Texture the pixels came from; None for a solid colour.")
      .def_property_readonly("stats", &statistics_of,
                             "The ten statistics by name (mean_r, mean_g, mean_b, std_r, std_g, std_b, luminance, "
                             "luminance_variance, dominant_hue, saturation), as the survey's table gives them.")
      .def_property_readonly(
          "category", [](const Surface& s) { return std::string(category_name(s.assessment().category)); },
          "The heuristic's material category, as the report names it.")
      .def_property_readonly("suggestion", [](const Surface& s) { return std::string(s.assessment().suggestion.text); },
                             "The report's suggested override line.")
      .def_property_readonly("descriptor", &descriptor_of,
                             "The appearance descriptor, a numpy.float32 vector: two surfaces that look alike lie "
                             "close in Euclidean distance, whatever their sizes and formats (the survey's similar "
                             "lists are made from it).")
      .def_property_readonly("material_features", &material_features_of,
                             "What a material model reads of the surface, a numpy.float32 vector: the appearance "
                             "descriptor, the colour statistics (the hue as a point on the colour wheel) and the "
                             "heuristic's category one-hot.")
      .def_property_readonly(
          "model",
          [](const Surface& s) { return default_model()->material_model().categories()[s.model_proposal().category]; },
          "The built-in material model's most probable category for the surface (the survey's `model`); it "
          "proposes, and changes neither `category` nor the override table's decision.")
      .def_property_readonly("model_confidence", [](const Surface& s) { return two_decimals(s.model_proposal().probability); },
                             "The built-in model's probability of `model`, rounded to two decimals with halves up, "
                             "as the survey's `model_confidence`.")
      .def("__repr__", [](const Surface& s) {
        // The identifier prints as eight upper-case hex digits, for example 0x00000ABC.
        return fmt::format("<tarnvale.Surface 0x{:08X} {}x{}>", s.did(), s.image().width, s.image().height);
      });
}

}  // namespace tarnvale::python
