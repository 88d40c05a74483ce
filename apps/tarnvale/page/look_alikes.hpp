#pragma once

#include <span>
#include <string>

#include "tarnvale/workbench/output/json.hpp"
#include "tarnvale/workbench/survey/survey_row.hpp"

namespace tarnvale::workbench {

// The file beside a survey's contact sheet (look-alikes.js) that holds every
// surface's look-alikes, which the page learns from. They are a third of the
// survey's data and the first cards need none of them, so the page loads
// them after it has drawn those. It is a script that sets
// globalThis.tarnvaleLookAlikes to a JSON object, because a page opened from
// disk may load a script but may not fetch a file:
//   key      the survey's key, the page's own: a page never learns from
//            another survey's lists
//   dids     every surveyed surface, once ("0xXXXXXXXX", the survey's order)
//   similar  for each of dids in the same order, its look-alikes nearest
//            first, flat: position in dids, then distance in ten-thousandths
//            (the survey's distances have four decimals: the page's
//            n / 10000 is the very same number); null for a surface without
//            them (one that did not decode)
//   priors   the material model's probabilities, which the learning reads
//            as each surface's prior: {categories: the model's categories in
//            order, rows: for each of dids, its probabilities in
//            ten-thousandths (the survey's four decimals, exactly), or null
//            for a surface without them}; categories is empty without a model
inline constexpr const char* kLookAlikesScript = "look-alikes.js";

// The object above without its key.
Json look_alikes_json(std::span<const SurveyRow> rows);

// The file's text: the object given, key included.
std::string look_alikes_script(const Json& look_alikes);

}  // namespace tarnvale::workbench
