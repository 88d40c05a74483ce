// Writing the PPM preview of a 2048 x 2048 image beside the floor of that
// work: one write() of a buffer of the same size as the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <sstream>
#include <string>

#include "preview.hpp"
#include "temp_dir.hpp"

namespace {

constexpr std::uint32_t kSide = 2048;

const tarnvale::DecodedSurface& surface() {
  static const tarnvale::DecodedSurface decoded = [] {
    tarnvale::DecodedSurface s;
    s.width = s.height = kSide;
    s.pixels.resize(std::size_t{kSide} * kSide * 4);
    std::mt19937 rng(3);
    for (auto& b : s.pixels) b = static_cast<std::uint8_t>(rng());
    return s;
  }();
  return decoded;
}

std::size_t file_size() { return std::string("P6\n2048 2048\n255\n").size() + std::size_t{kSide} * kSide * 3; }

void BM_WritePreview(benchmark::State& state) {
  tarnvale::testing::TempDir dir;
  const auto path = dir / "preview.ppm";
  for (auto _ : state) {
    std::ostringstream out;
    if (!surface_dump::write_preview(path, surface(), out)) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size()));
}

// Floor: create/truncate the same file and write the same number of bytes at once.
void BM_OneWriteOfTheSameSize(benchmark::State& state) {
  tarnvale::testing::TempDir dir;
  const auto path = dir / "raw.ppm";
  const std::string bytes(file_size(), 'x');
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("write failed");
    }
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size()));
}

BENCHMARK(BM_WritePreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneWriteOfTheSameSize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
