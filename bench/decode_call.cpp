// The floor of bench/python's decoding figure: decode_surface called in
// process, as Archive.surface calls it, timed the same way the Python side
// times itself (one warm-up, then the median of the given number of calls),
// with the memory policy the module sets at import, so that the two differ
// by the module alone.
//
// usage: decode_call PORTAL DID RUNS    prints the median seconds of a call
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tarnvale/workbench/runtime/memory_policy.hpp"
#include "tarnvale/dat/surface_decode.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: decode_call PORTAL DID RUNS\n", stderr);
    return 2;
  }
  tarnvale::workbench::keep_freed_memory();
  const auto portal = tarnvale::DatDatabase::open(argv[1]);
  if (!portal) {
    std::fprintf(stderr, "%s\n", portal.error().message().c_str());
    return 1;
  }
  const auto did = static_cast<std::uint32_t>(std::stoul(argv[2], nullptr, 0));
  const int runs = std::atoi(argv[3]);
  std::vector<double> seconds;
  for (int i = 0; i <= runs; ++i) {
    const auto started = std::chrono::steady_clock::now();
    const auto decoded = tarnvale::decode_surface(*portal, did);
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!decoded) return 1;
    if (i > 0) seconds.push_back(took);  // the first call warms the page cache and the allocator
  }
  std::ranges::sort(seconds);
  std::printf("%.6f\n", seconds[seconds.size() / 2]);
}
