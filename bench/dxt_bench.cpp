// DXT1/3/5 decoding of a 2048 x 2048 image beside the independent decoder
// (libsquish) on the same block data, in the same run.
//
// Debian's libsquish spreads DecompressImage over OpenMP threads, while our
// decoders use one thread. Run with OMP_NUM_THREADS=1 to compare one thread
// with one thread; without it, compare the real-time column.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <random>
#include <vector>

#include "tarnvale/dat/file_type/dxt.hpp"

namespace {

constexpr int kSide = 2048;
using Bytes = std::vector<std::uint8_t>;

// A gradient with noise, so blocks have varied endpoints and indices.
Bytes source_image() {
  std::mt19937 rng(42);
  Bytes rgba(std::size_t{kSide} * kSide * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const std::size_t x = (i / 4) % kSide;
    const std::size_t y = (i / 4) / kSide;
    rgba[i] = static_cast<std::uint8_t>(x / 8 + rng() % 32);
    rgba[i + 1] = static_cast<std::uint8_t>(y / 8 + rng() % 32);
    rgba[i + 2] = static_cast<std::uint8_t>((x ^ y) + rng() % 64);
    rgba[i + 3] = static_cast<std::uint8_t>(rng() % 8 == 0 ? rng() % 128 : 255);
  }
  return rgba;
}

const Bytes& blocks_for(int flags) {
  static const Bytes image = source_image();
  static std::vector<std::pair<int, Bytes>> cache;
  for (const auto& [f, b] : cache) {
    if (f == flags) return b;
  }
  Bytes blocks(static_cast<std::size_t>(squish::GetStorageRequirements(kSide, kSide, flags)));
  squish::CompressImage(image.data(), kSide, kSide, blocks.data(), flags | squish::kColourRangeFit);
  cache.emplace_back(flags, std::move(blocks));
  return cache.back().second;
}

template <class Decode>
void run_ours(benchmark::State& state, int flags, Decode decode) {
  const Bytes& blocks = blocks_for(flags);
  for (auto _ : state) {
    auto out = decode(blocks, kSide, kSide);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide * 4);
}

// libsquish decodes into a caller's buffer; allocating it each time keeps the
// comparison with ours (which returns a new buffer) even.
void run_squish(benchmark::State& state, int flags) {
  const Bytes& blocks = blocks_for(flags);
  for (auto _ : state) {
    Bytes out(std::size_t{kSide} * kSide * 4);
    squish::DecompressImage(out.data(), kSide, kSide, blocks.data(), flags);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide * 4);
}

void BM_Dxt1(benchmark::State& s) { run_ours(s, squish::kDxt1, tarnvale::decompress_dxt1); }
void BM_Dxt1_Squish(benchmark::State& s) { run_squish(s, squish::kDxt1); }
void BM_Dxt3(benchmark::State& s) { run_ours(s, squish::kDxt3, tarnvale::decompress_dxt3); }
void BM_Dxt3_Squish(benchmark::State& s) { run_squish(s, squish::kDxt3); }
void BM_Dxt5(benchmark::State& s) { run_ours(s, squish::kDxt5, tarnvale::decompress_dxt5); }
void BM_Dxt5_Squish(benchmark::State& s) { run_squish(s, squish::kDxt5); }

BENCHMARK(BM_Dxt1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt1_Squish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt3_Squish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxt5_Squish)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
