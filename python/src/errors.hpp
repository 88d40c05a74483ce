#pragma once

#include <exception>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "tarnvale/tools/run_error.hpp"
#include "tarnvale/dat/error.hpp"
#include "tarnvale/dat/override_table.hpp"

namespace tarnvale::python {

// The module's exceptions: C++ exceptions that carry the library's text,
// thrown anywhere (also where the GIL is released) and turned into the
// Python exception of their kind where the call returns to Python.
enum class ErrorKind { Dat, Read, TextureDecode, OverrideTable, Baseline, Model };

struct ModuleError : std::exception {
  ErrorKind kind;
  std::string text;                 // str() of the Python exception
  std::vector<std::string> details; // its `messages` or `problems`

  ModuleError(ErrorKind k, std::string t, std::vector<std::string> d)
      : kind(k), text(std::move(t)), details(std::move(d)) {}
  const char* what() const noexcept override { return text.c_str(); }
};

// An OSError with the operating system's number, which Python turns into
// FileNotFoundError, IsADirectoryError, ... as the number says.
struct OsError : std::exception {
  int code;
  std::string message;
  std::string filename;

  OsError(int c, std::string m, std::string f) : code(c), message(std::move(m)), filename(std::move(f)) {}
  const char* what() const noexcept override { return message.c_str(); }
};


// A failed step of the tools as the tools print it: str() is the printed
// text, `messages` the chain, outermost first.
[[noreturn]] void raise_chain(ErrorKind kind, const tools::RunError& error);

// A file the operating system will not let us read, as OSError (with its
// number, so FileNotFoundError, PermissionError, IsADirectoryError, ...):
// the readers would report it as a fault of the file's contents.
void refuse_unreadable(const std::filesystem::path& path);

// IsADirectoryError for a directory given as a file: it opens, and only its
// first read fails, which the readers report without the system's number.
void refuse_directory(const std::filesystem::path& path);

// An archive that cannot be opened: an OSError where the operating system
// refused the path or its reading, else DatError.
[[noreturn]] void raise_open_error(const DatError& error, const std::filesystem::path& path);

// A table with problems: every problem as "FILE:LINE: error: MESSAGE".
[[noreturn]] void raise_table_problems(const std::filesystem::path& file,
                                       const std::vector<OverrideTableProblem>& problems);

}  // namespace tarnvale::python
