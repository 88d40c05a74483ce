/*
 * Opens a portal or a cell archive and refuses one that looks like the other kind, judging by
 * whether it holds landblock info records.
 */
#include "archive_role.hpp"

#include <fmt/format.h>

#include "load_archive.hpp"
#include "record_kind.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale::workbench {

using tools::RunError;
using tools::RunResult;

RunResult<DatDatabase> load_portal_archive(const std::filesystem::path& path, std::ostream& err) {
  DatDatabase archive = TRY(tools::load_archive("portal dat", path, err));
  // A single landblock info record is enough to refuse the archive as a portal archive. The
  // message pluralizes the count, e.g. "1 landblock info record" but "3 landblock info records".
  if (const std::size_t infos = landblock_info_count(archive.entries()); infos > 0) {
    return std::unexpected(RunError(fmt::format(
        "{} looks like a cell archive (it holds {} landblock info record{}), not a portal archive: give it as "
        "--cell-dat",
        path.string(), infos, infos == 1 ? "" : "s")));
  }
  return archive;
}

RunResult<DatDatabase> load_cell_archive(const std::filesystem::path& path, std::ostream& err) {
  DatDatabase archive = TRY(tools::load_archive("cell dat", path, err));
  // Only an archive that archive_kind calls Cell passes; anything else is refused as a portal
  // archive.
  if (archive_kind(archive.entries()) != ArchiveKind::Cell) {
    return std::unexpected(RunError(fmt::format(
        "{} looks like a portal archive (it holds no landblock info record), not a cell archive: give it as "
        "--portal-dat",
        path.string())));
  }
  return archive;
}

}  // namespace tarnvale::workbench
