#pragma once

#include <span>

#include "tarnvale/dat/material_model.hpp"
#include "tarnvale/workbench/survey/survey_row.hpp"

namespace tarnvale::workbench {

// The features a model reads from a decoded surface.
MaterialFeatures material_features_of(const SurfaceFacts& facts);

// Gives every row with a picture the model's opinion of it, predicting on
// `jobs` threads; the opinions are the same under any number.
void attach_model_opinions(std::span<SurveyRow> rows, const MaterialModel& model, unsigned jobs);

// The opinion of one prediction, rounded as the survey writes it.
ModelOpinion model_opinion(const MaterialModel& model, std::span<const float> probabilities);

}  // namespace tarnvale::workbench
