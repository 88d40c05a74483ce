#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include <pybind11/pybind11.h>

#include "tarnvale/dat/dat_database.hpp"

namespace tarnvale::python {

// An open archive as Python holds it. close() drops the archive; a call
// already running keeps its own reference, so closing never pulls an
// archive from under a survey on another thread.
class Archive {
 public:
  explicit Archive(std::filesystem::path path);

  // The open archive; a closed one raises ValueError, as a closed file does.
  std::shared_ptr<const DatDatabase> database() const;
  const std::filesystem::path& path() const { return path_; }
  bool closed() const { return database_ == nullptr; }
  void close() { database_.reset(); }

 private:
  std::filesystem::path path_;
  std::shared_ptr<const DatDatabase> database_;
};

// An archive that a module function was given: an Archive, or a path that
// is opened for the call.
struct GivenArchive {
  std::shared_ptr<const DatDatabase> database;
  std::filesystem::path path;
};
GivenArchive given_archive(const pybind11::object& archive_or_path);


}  // namespace tarnvale::python
