/*
 * Defines the module's Python exception classes and a pybind11 translator that turns the two C++
 * exceptions, ModuleError and OsError, into Python exceptions when a call returns to Python. The
 * helpers below build those exceptions from the library's errors. register_errors fills g_classes,
 * and set_module_error reads it, so registration must come before any ModuleError is translated.
 * Error is the root of DatError, ReadError and TextureDecodeError. OverrideTableError,
 * BaselineError and ModelError also derive from ValueError. An OsError becomes the built-in
 * OSError, whose number picks the subclass.
 */
#include "errors.hpp"

#include <cerrno>
#include <cstring>

#include <pybind11/stl.h>

#include "tarnvale/dat/archive_file.hpp"
#include "tarnvale/workbench/overrides/diagnostic_line.hpp"

#include "registration.hpp"

namespace tarnvale::python {

namespace py = pybind11;

namespace {

// The classes live as long as the interpreter, which never unloads an
// extension module, so their references are kept without being released.
struct ErrorClasses {
  PyObject* base = nullptr;
  PyObject* dat = nullptr;
  PyObject* read = nullptr;
  PyObject* texture_decode = nullptr;
  PyObject* override_table = nullptr;
  PyObject* baseline = nullptr;
  PyObject* model = nullptr;

  // Each kind has its own class. A value outside the enumerators falls through the switch to the
  // base Error class.
  PyObject* of(ErrorKind kind) const {
    switch (kind) {
      case ErrorKind::Dat: return dat;
      case ErrorKind::Read: return read;
      case ErrorKind::TextureDecode: return texture_decode;
      case ErrorKind::OverrideTable: return override_table;
      case ErrorKind::Baseline: return baseline;
      case ErrorKind::Model: return model;
    }
    return base;
  }
};

// Holds null pointers until register_errors has run.
ErrorClasses g_classes;

// The dotted name sets the class's module and repr to tarnvale, while the module attribute uses
// the bare name. If creation fails, error_already_set carries the pending Python error out of
// registration.
PyObject* new_class(py::module_& m, const char* name, const char* doc, PyObject* bases) {
  const std::string qualified = std::string("tarnvale.") + name;
  PyObject* cls = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
  if (cls == nullptr) throw py::error_already_set();
  m.add_object(name, py::handle(cls));
  return cls;
}

// The instance is called with the text as its only argument, so str() of the exception is that
// text. If creating the instance or setting the attribute fails, the error from that failure is
// left pending instead, and the translator still returns.
void set_module_error(const ModuleError& error) {
  const py::str text(error.text);
  PyObject* instance = PyObject_CallOneArg(g_classes.of(error.kind), text.ptr());
  if (instance == nullptr) return;
  // Override table errors expose their lines as `problems`, and every other kind exposes
  // `messages`, as the docstrings in register_errors say.
  const char* attribute = error.kind == ErrorKind::OverrideTable ? "problems" : "messages";
  const py::list details = py::cast(error.details);
  if (PyObject_SetAttrString(instance, attribute, details.ptr()) == 0) {
    // PyErr_SetObject takes its own reference, so the Py_DECREF below only drops the one returned
    // by the call.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(instance)), instance);
  }
  Py_DECREF(instance);
}

// Given three arguments, OSError's constructor maps the number to its subclass, for example ENOENT
// to FileNotFoundError and EISDIR to IsADirectoryError. It also puts the filename in str().
void set_os_error(const OsError& error) {
  // OSError(errno, strerror, filename) makes the subclass the number names.
  const py::tuple args = py::make_tuple(error.code, error.message, error.filename);
  PyErr_SetObject(PyExc_OSError, args.ptr());
}

// Removes every trailing line feed, so "a\n\n" becomes "a", but keeps those inside the text.
std::string without_final_line_feed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

void register_errors(py::module_& m) {
  // Error must exist first, because every later class names it as a base.
  g_classes.base = new_class(m, "Error", "Base class of the errors this module raises itself.", PyExc_Exception);
  g_classes.dat = new_class(m, "DatError",
                            "An archive that cannot be used (not an archive, damaged, of the wrong kind), or cannot "
                            "give a record (missing, a broken block chain, a failed read). str() is the text the tools "
                            "print; `messages` the chain of messages, outermost first.",
                            g_classes.base);
  g_classes.read = new_class(m, "ReadError",
                             "A record that was read and cannot be unpacked. str() is the text the tools print; "
                             "`messages` the chain of messages, outermost first.",
                             g_classes.base);
  g_classes.texture_decode = new_class(m, "TextureDecodeError",
                                       "A texture whose pixels cannot be converted to RGBA. str() is the text the "
                                       "tools print; `messages` the chain of messages, outermost first.",
                                       g_classes.base);
  // With two bases, `except ValueError` also catches these three classes.
  const py::tuple value_bases = py::make_tuple(py::handle(g_classes.base), py::handle(PyExc_ValueError));
  g_classes.override_table = new_class(m, "OverrideTableError",
                                       "An override table with errors. str() lists every problem as "
                                       "`overrides check` prints it, \"FILE:LINE: error: MESSAGE\", one a line; "
                                       "`problems` holds those lines.",
                                       value_bases.ptr());
  g_classes.baseline = new_class(m, "BaselineError",
                                 "A baseline that cannot be used: a directory that is missing or holds no "
                                 "surfaces.jsonl, a line that is not a survey's, a table written before surveys "
                                 "recorded pictures. str() is the text the tools print; `messages` the chain.",
                                 value_bases.ptr());
  g_classes.model = new_class(m, "ModelError",
                              "A material model file that cannot be used: damaged, truncated, of another version or "
                              "not a model at all. str() is the text the tools print, which names the file; "
                              "`messages` holds it as the one message.",
                              value_bases.ptr());
  // Only ModuleError and OsError are caught here. Any other exception escapes the lambda and is
  // left to pybind11's other translators.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      // A null exception_ptr rethrows nothing, so no Python error is set.
      if (thrown) std::rethrow_exception(thrown);
    } catch (const ModuleError& error) {
      set_module_error(error);
    } catch (const OsError& error) {
      set_os_error(error);
    }
  });
}

// The text is the tools' rendering without its final line feed, and `messages` is the chain,
// outermost first.
void raise_chain(ErrorKind kind, const tools::RunError& error) {
  throw ModuleError(kind, without_final_line_feed(tools::render_run_error(error)), error.messages());
}

// Opening the file yields the operating system's own error number. A directory can open without
// error, so it is checked afterwards.
void refuse_unreadable(const std::filesystem::path& path) {
  if (auto file = ArchiveFile::open(path); !file) throw OsError(file.error().code, file.error().message, path.string());
  refuse_directory(path);
}

void refuse_directory(const std::filesystem::path& path) {
  // The non-throwing overload is used, so a path whose status cannot be read counts as not a
  // directory.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) throw OsError(EISDIR, std::strerror(EISDIR), path.string());
}

void raise_open_error(const DatError& error, const std::filesystem::path& path) {
  // An unexpected end of file means the content is truncated rather than refused by the system, so
  // it falls through to DatError. A refused path reports its own path, and an I/O error reports
  // the given one.
  if (const auto* refused = error.get_if<DatError::PathError>(); refused && !refused->source.is_unexpected_eof()) {
    throw OsError(refused->source.code, refused->source.message, refused->path.string());
  }
  if (const auto* io = error.get_if<DatError::Io>(); io && !io->error.is_unexpected_eof()) {
    throw OsError(io->error.code, io->error.message, path.string());
  }
  raise_chain(ErrorKind::Dat, tools::RunError(error));
}

// Each problem becomes one line, and the lines are joined with single line feeds and no final one.
// For example, two problems give "F:3: error: A\nF:7: error: B" and a two-item `problems` list. An
// empty list gives empty text.
void raise_table_problems(const std::filesystem::path& file, const std::vector<OverrideTableProblem>& problems) {
  std::vector<std::string> lines;
  std::string text;
  for (const OverrideTableProblem& problem : problems) {
    lines.push_back(without_final_line_feed(workbench::diagnostic_line(file, problem.line, workbench::Severity::Error,
                                                                        problem.message)));
    // The separator goes before every line but the first.
    text += (text.empty() ? "" : "\n") + lines.back();
  }
  throw ModuleError(ErrorKind::OverrideTable, std::move(text), std::move(lines));
}

}  // namespace tarnvale::python
