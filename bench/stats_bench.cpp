// compute_stats on a 4096 x 4096 RGBA8 image beside the floor of that work:
// two plain passes that only sum the colour bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tarnvale/dat/surface_classify.hpp"

namespace {

constexpr std::uint32_t kSide = 4096;

const std::vector<std::uint8_t>& pixels() {
  static const std::vector<std::uint8_t> image = [] {
    std::vector<std::uint8_t> bytes(std::size_t{kSide} * kSide * 4);
    std::mt19937 rng(11);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
  }();
  return image;
}

void BM_ComputeStats(benchmark::State& state) {
  const auto& px = pixels();
  for (auto _ : state) benchmark::DoNotOptimize(tarnvale::compute_stats(px, kSide, kSide));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * px.size()));
}

// Floor: read every pixel twice, summing R, G and B as integers.
void BM_TwoPlainPasses(benchmark::State& state) {
  const auto& px = pixels();
  for (auto _ : state) {
    std::uint64_t sums[2] = {0, 0};
    for (auto& sum : sums) {
      for (std::size_t i = 0; i < px.size(); i += 4) sum += px[i] + px[i + 1] + px[i + 2];
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sums);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * px.size()));
}

BENCHMARK(BM_ComputeStats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoPlainPasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
