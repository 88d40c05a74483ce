// Opening an archive of about 100,000 entries (the whole directory is loaded)
// beside the floor of that work: positional reads of the same directory node
// blocks, without parsing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "archive_builder.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "temp_dir.hpp"

namespace {

using tarnvale::testing::ArchiveBuilder;
using tarnvale::testing::BuiltArchive;

constexpr std::uint32_t kBlockSize = 1024;

struct Fixture {
  tarnvale::testing::TempDir dir;
  BuiltArchive archive;

  Fixture() {
    ArchiveBuilder builder({kBlockSize, 61, true, 5});
    for (std::uint32_t i = 0; i < 100000; ++i) builder.add(0x06000000u + i, {static_cast<std::uint8_t>(i)});
    archive = builder.build();
    archive.write(dir / "portal.dat");
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_OpenArchive(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    auto db = tarnvale::DatDatabase::open(f.dir / "portal.dat");
    if (!db) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(db->entries().size());
  }
  state.counters["entries"] = 100000;
}

// Floor: read each node's blocks (pointer and payload) with pread, following
// the stored pointers, into one reused buffer.
void BM_RawNodeReads(benchmark::State& state) {
  auto& f = fixture();
  const int fd = ::open((f.dir / "portal.dat").c_str(), O_RDONLY);
  std::vector<std::uint8_t> block(kBlockSize);
  for (auto _ : state) {
    std::size_t total = 0;
    for (std::uint32_t node : f.archive.node_offsets) {
      std::uint32_t at = node;
      std::size_t left = 1716;
      while (left > 0 && at != 0) {
        if (::pread(fd, block.data(), block.size(), at) != static_cast<ssize_t>(block.size())) break;
        std::uint32_t next;
        std::memcpy(&next, block.data(), 4);
        left -= std::min<std::size_t>(left, kBlockSize - 4);
        at = next;
        total += block.size();
      }
    }
    benchmark::DoNotOptimize(total);
  }
  ::close(fd);
}

BENCHMARK(BM_OpenArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawNodeReads)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
