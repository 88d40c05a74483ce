/*
 * Prints the archive's name and path to the error stream, flushed so the line appears before
 * opening starts, then opens it, wrapping failure as RunError.
 */
#include "load_archive.hpp"

#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

namespace tarnvale::tools {

RunResult<DatDatabase> load_archive(std::string_view name, const std::filesystem::path& path, std::ostream& err) {
  fmt::print(err, "Loading {}: {}\n", name, path.string());
  err.flush();
  auto archive = DatDatabase::open(path);
  if (!archive) return std::unexpected(RunError(archive.error()));
  return std::move(*archive);
}

}  // namespace tarnvale::tools
