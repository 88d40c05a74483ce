// Opens the input as an archive and fetches every entry: every outcome must
// be a value (an archive or a DatError), within bounded time and memory.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "tarnvale/dat/dat_database.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("archive", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  auto db = tarnvale::DatDatabase::open("/proc/self/fd/" + std::to_string(fd));
  if (!db) return 0;
  for (const auto& entry : db->entries()) {
    auto file = db->get_file(entry.id);
    if (file && !entry.compressed() && file->size() != entry.size) __builtin_trap();
  }
  return 0;
}
