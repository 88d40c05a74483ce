#pragma once

#include <pybind11/pybind11.h>

#include "tarnvale/workbench/output/json.hpp"

namespace tarnvale::python {

// A 32-bit statistic as Python's float: the double that the float's
// shortest text reads back as, so that it equals what json.loads gives for
// surfaces.jsonl (and prints as the tools write it), not the float's
// widening with its 17 digits.
double decimal_double(float value);

// A row of the survey's JSON as Python values: objects as dicts in their key
// order, arrays as lists, null as None, statistics as decimal_double.
pybind11::object python_value(const workbench::Json& value);

}  // namespace tarnvale::python
