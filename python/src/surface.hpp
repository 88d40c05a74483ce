#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include <pybind11/pybind11.h>

#include "tarnvale/dat/material_features.hpp"
#include "tarnvale/dat/material_model.hpp"
#include "tarnvale/dat/surface_assessment.hpp"
#include "tarnvale/dat/surface_decode.hpp"

namespace tarnvale::python {

class Archive;

// A decoded Surface. Its pixels stay here and Python's arrays view them.
// The assessment (statistics, category, suggestion) and the built-in
// model's proposal are made on first use, so that decoding costs only the
// decoding.
class Surface {
 public:
  Surface(std::uint32_t did, DecodedSurface image) : did_(did), image_(std::move(image)) {}

  std::uint32_t did() const { return did_; }
  const DecodedSurface& image() const { return image_; }
  const SurfaceAssessment& assessment() const;
  // What a material model reads of the surface. Like assessment(), it
  // releases the GIL itself while it measures, so neither is called where
  // the GIL is already released.
  MaterialFeatures material_features() const;
  // The built-in model's most probable category and its probability, made
  // on first use.
  const ModelProposal& model_proposal() const;

 private:
  std::uint32_t did_;
  DecodedSurface image_;
  mutable std::once_flag assessed_;
  mutable std::optional<SurfaceAssessment> assessment_;
  mutable std::once_flag proposed_;
  mutable std::optional<ModelProposal> proposal_;
};

// Archive.surface(did). Held by pointer: its pixels never move.
std::unique_ptr<Surface> decode_surface_of(const Archive& archive, std::uint32_t did);


}  // namespace tarnvale::python
