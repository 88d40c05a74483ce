/*
 * Opens an archive after naming it on err, and passes the library's error chain on unchanged when
 * opening fails.
 */
#include "tarnvale/tools/load_archive.hpp"

#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

namespace tarnvale::tools {

void announce_archive(std::string_view name, const std::filesystem::path& path, std::ostream& err) {
  fmt::print(err, "Loading {}: {}\n", name, path.string());
  // The flush makes the line show before the open, which may be slow or fail with its own message.
  err.flush();
}

RunResult<DatDatabase> load_archive(std::string_view name, const std::filesystem::path& path, std::ostream& err) {
  announce_archive(name, path, err);
  auto archive = DatDatabase::open(path);
  if (!archive) return std::unexpected(RunError(archive.error()));
  return std::move(*archive);
}

}  // namespace tarnvale::tools
