/*
 * Opens the portal and cell archives and refuses one given in the other's place, judged by its
 * landblock info records: a portal archive must hold none, and a cell archive must be of the Cell
 * kind. When more than one job is allowed, load_archives opens the cell archive on a second thread
 * while the portal archive loads, then checks it only once the portal archive has loaded.
 */
#include "tarnvale/workbench/archive/archive_role.hpp"

#include <thread>

#include <fmt/format.h>

#include "tarnvale/tools/load_archive.hpp"
#include "tarnvale/workbench/archive/record_kind.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale::workbench {

using tools::RunError;
using tools::RunResult;

namespace {

RunResult<DatDatabase> as_cell_archive(std::expected<DatDatabase, DatError> opened,
                                       const std::filesystem::path& path) {
  if (!opened) return std::unexpected(RunError(opened.error()));
  (void)TRY(check_cell_archive(*opened, path));
  return std::move(*opened);
}

}  // namespace

RunResult<void> check_portal_archive(const DatDatabase& archive, const std::filesystem::path& path) {
  // Any landblock info record makes this a cell archive; the count is named, e.g. 1 gives "1
  // landblock info record" and 3 gives "3 landblock info records".
  if (const std::size_t infos = landblock_info_count(archive.entries()); infos > 0) {
    return std::unexpected(RunError(fmt::format(
        "{} looks like a cell archive (it holds {} landblock info record{}), not a portal archive: give it as "
        "--cell-dat",
        path.string(), infos, infos == 1 ? "" : "s")));
  }
  return {};
}

RunResult<void> check_cell_archive(const DatDatabase& archive, const std::filesystem::path& path) {
  if (archive_kind(archive.entries()) != ArchiveKind::Cell) {
    return std::unexpected(RunError(fmt::format(
        "{} looks like a portal archive (it holds no landblock info record), not a cell archive: give it as "
        "--portal-dat",
        path.string())));
  }
  return {};
}

RunResult<DatDatabase> load_portal_archive(const std::filesystem::path& path, std::ostream& err) {
  DatDatabase archive = TRY(tools::load_archive("portal dat", path, err));
  (void)TRY(check_portal_archive(archive, path));
  return archive;
}

RunResult<Archives> load_archives(const std::filesystem::path& portal_path,
                                  const std::optional<std::filesystem::path>& cell_path, unsigned jobs,
                                  std::ostream& err) {
  std::optional<std::expected<DatDatabase, DatError>> cell;
  std::jthread cell_reader;
  // The thread writes `cell` by reference; it is joined below before `cell` is read.
  if (cell_path && jobs > 1) cell_reader = std::jthread([&] { cell = DatDatabase::open(*cell_path); });
  auto portal = load_portal_archive(portal_path, err);
  if (cell_reader.joinable()) cell_reader.join();
  // A portal failure wins: any cell result is dropped unread.
  if (!portal) return std::unexpected(std::move(portal.error()));

  Archives archives{std::move(*portal), std::nullopt};
  if (!cell_path) return archives;
  tools::announce_archive("cell dat", *cell_path, err);
  // Without the reader thread (one job), the cell archive is opened here, after its announcement.
  if (!cell) cell = DatDatabase::open(*cell_path);
  archives.cell = TRY(as_cell_archive(std::move(*cell), *cell_path));
  return archives;
}

}  // namespace tarnvale::workbench
