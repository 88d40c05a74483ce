/*
 * Turns the survey's JSON values and 32-bit floats into Python objects. python_value recurses
 * through arrays and objects, and floats pass through decimal_double, so they print as the tools
 * write them.
 */
#include "python_value.hpp"

#include <array>
#include <charconv>

namespace tarnvale::python {

namespace py = pybind11;

double decimal_double(float value) {
  std::array<char, 32> text{};
  // Without a precision argument, to_chars gives the shortest text that reads back as the same
  // float. For example, 0.1f gives "0.1", which reads back as the double 0.1.
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  double result = 0;
  std::from_chars(text.data(), written.ptr, result);
  return result;
}

py::object python_value(const workbench::Json& value) {
  using Type = workbench::Json::value_t;
  switch (value.type()) {
    case Type::null: return py::none();
    case Type::boolean: return py::bool_(value.get<bool>());
    case Type::number_integer: return py::int_(value.get<std::int64_t>());
    case Type::number_unsigned: return py::int_(value.get<std::uint64_t>());
    // The number is read as a float first, so it carries only float precision before
    // decimal_double widens it.
    case Type::number_float: return py::float_(decimal_double(value.get<float>()));
    case Type::string: return py::str(value.get_ref<const std::string&>());
    case Type::array: {
      py::list list;
      for (const auto& item : value) list.append(python_value(item));
      return list;
    }
    case Type::object: {
      py::dict dict;
      for (const auto& [key, item] : value.items()) dict[py::str(key)] = python_value(item);
      return dict;
    }
    default: return py::none();  // binary and discarded values: never in a row
  }
}

}  // namespace tarnvale::python
