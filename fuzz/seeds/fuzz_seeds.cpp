// Writes seed corpora for the fuzz targets from the test builders:
// fuzz_seeds <dir> creates <dir>/<target>/seed-N files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_builder.hpp"
#include "lrs_compressor.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void write_seed(const std::filesystem::path& dir, const std::string& target, int n, const Bytes& bytes) {
  std::filesystem::create_directories(dir / target);
  std::ofstream out(dir / target / ("seed-" + std::to_string(n)), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path dir = argv[1];
  using tarnvale::testing::ArchiveBuilder;

  int n = 0;
  for (std::uint32_t block_size : {64u, 256u}) {
    ArchiveBuilder builder({block_size, 3, true, block_size});
    for (std::uint32_t id = 1; id <= 12; ++id) builder.add(id, Bytes(id * 9, static_cast<std::uint8_t>(id)), id % 3 == 0);
    write_seed(dir, "archive_fuzz", n++, builder.build().bytes);
  }
  write_seed(dir, "archive_fuzz", n++, ArchiveBuilder().build().bytes);

  Bytes text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<std::uint8_t>("tarnvale archive "[i % 17]));
  write_seed(dir, "lrs_fuzz", 0, tarnvale::testing::compress_lrs(text));
  write_seed(dir, "lrs_fuzz", 1, Bytes{6, 0, 0, 0, 0x40, 0x41, 0x01, 0x03});
  return 0;
}
