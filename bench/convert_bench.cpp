// Texture::to_rgba8 on 2048 x 2048 uncompressed and palettized textures
// beside the floor of that work: a memcpy of the output's size into a fresh
// buffer, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tarnvale/dat/file_type/texture.hpp"
#include "texture_records.hpp"

namespace {

constexpr int kSide = 2048;
// 2048 × 2048 pixels at four bytes each is 16,777,216 bytes per call; both benchmarks report this
// per iteration, so their throughput figures compare directly.
constexpr std::size_t kOutputBytes = std::size_t{kSide} * kSide * 4;
namespace fc = tarnvale::testing::format_code;

// Builds a square texture of the given format from sample source bytes, with length set to their
// real size; only P8 and Index16 get default palette 1, so only those formats reach the palette
// fetcher in to_rgba8.
tarnvale::Texture texture_of(std::uint32_t format) {
  tarnvale::Texture t;
  t.width = kSide;
  t.height = kSide;
  t.format_raw = format;
  t.source_data = tarnvale::testing::sample_source(format, kSide, kSide);
  t.length = static_cast<std::int32_t>(t.source_data.size());
  if (format == fc::kP8 || format == fc::kIndex16) t.default_palette_id = 1;
  return t;
}

// The fetcher never fails: any requested id returns that id's sample palette, so palette lookups
// add no error path to the timed loop.
tarnvale::PaletteFetcher palette_source() {
  return [](std::uint32_t id) -> std::expected<tarnvale::Palette, std::string> {
    return tarnvale::Palette{id, tarnvale::testing::sample_palette(id).colors};
  };
}

// Texture and fetcher are built once before the loop, so each iteration times the conversion
// alone, including allocating its output.
void BM_Convert(benchmark::State& state, std::uint32_t format) {
  const auto texture = texture_of(format);
  const auto fetch = palette_source();
  for (auto _ : state) {
    auto out = texture.to_rgba8(fetch);
    if (!out) state.SkipWithError(out.error().message().c_str());
    benchmark::DoNotOptimize(out->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kOutputBytes));
}

void BM_MemcpyOutputSize(benchmark::State& state) {
  const std::vector<std::uint8_t> source(kOutputBytes, 7);
  for (auto _ : state) {
    // The output is allocated inside the loop, matching to_rgba8, which returns a fresh buffer on
    // each call.
    std::vector<std::uint8_t> out(kOutputBytes);
    std::memcpy(out.data(), source.data(), kOutputBytes);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kOutputBytes));
}

BENCHMARK(BM_MemcpyOutputSize)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, R8G8B8, fc::kR8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, A8R8G8B8, fc::kA8R8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, A8, fc::kA8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, CustomLscapeR8G8B8, fc::kCustomLscapeR8G8B8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, P8, fc::kP8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Convert, Index16, fc::kIndex16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
