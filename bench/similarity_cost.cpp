// What finding look-alikes costs.
//
// 1. COUNT synthetic descriptors (default 100,000), clustered like a
//    survey's: the graph index built and every picture's 13 nearest asked
//    on JOBS workers, beside exact search over the same descriptors, timed on
//    a sample of queries and scaled to all of them.
// 2. With a portal archive: the survey's decoding step (--no-thumbnails, on
//    JOBS workers) and its likeness step (groups, index, lists), each timed,
//    and the likeness step's share of the two.
//
// usage: similarity_cost [--count N] [--jobs N] [PORTAL]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/parallel_for.hpp"
#include "survey/likeness.hpp"
#include "survey/survey.hpp"
#include "tarnvale/dat/similar_surfaces.hpp"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<tarnvale::AppearanceDescriptor> clustered(std::size_t count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> centre(0.0f, 0.1f);
  std::normal_distribution<float> spread(0.0f, 0.03f);
  std::vector<tarnvale::AppearanceDescriptor> centres(count / 10 + 1), out(count);
  for (auto& c : centres) {
    for (float& v : c) v = centre(random);
  }
  for (auto& d : out) {
    const auto& c = centres[random() % centres.size()];
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = c[i] + spread(random);
  }
  return out;
}

void synthetic(std::size_t count, unsigned jobs) {
  using namespace tarnvale;
  const auto descriptors = clustered(count);
  auto started = Clock::now();
  const NeighbourIndex graph = NeighbourIndex::build(descriptors, NeighbourSearch::Approximate);
  const double build = since(started);
  started = Clock::now();
  workbench::parallel_for(count, jobs, [&](unsigned, std::size_t i) { (void)graph.nearest(static_cast<std::uint32_t>(i), 13); });
  const double search = since(started);

  const NeighbourIndex exact = NeighbourIndex::build(descriptors, NeighbourSearch::Exact);
  const std::size_t sample = 500;
  started = Clock::now();
  workbench::parallel_for(sample, jobs, [&](unsigned, std::size_t i) {
    (void)exact.nearest(static_cast<std::uint32_t>(i * (count / sample)), 13);
  });
  const double exact_all = since(started) * static_cast<double>(count) / sample;
  std::printf("%zu synthetic descriptors, --jobs %u: graph built in %.2f s, searched in %.2f s, %.2f s in all\n", count,
              jobs, build, search, build + search);
  std::printf("  exact search (%zu queries scaled to all): %.1f s, %.1fx the graph\n", sample, exact_all,
              exact_all / (build + search));
}

int survey_share(const char* path, unsigned jobs) {
  using namespace tarnvale;
  const auto portal = DatDatabase::open(path);
  if (!portal) return 1;
  std::ostringstream err;
  const std::vector<std::uint32_t> ids = workbench::surface_ids(*portal);
  workbench::ProgressLine progress(err, false, "surfaces", ids.size());
  auto started = Clock::now();
  auto rows = workbench::survey_surfaces(*portal, ids, jobs, std::nullopt, progress);
  if (!rows) return 1;
  const double decode = since(started);
  started = Clock::now();
  workbench::attach_likeness(*rows, jobs);
  const double likeness = since(started);
  std::printf("%s: %zu surfaces, --jobs %u: decoding and measuring %.3f s, likeness %.3f s (%.1f%% of the two)\n",
              path, ids.size(), jobs, decode, likeness, 100 * likeness / (decode + likeness));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 100000;
  unsigned jobs = 2;
  const char* portal = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) count = std::stoul(argv[++i]);
    else if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc) jobs = static_cast<unsigned>(std::stoul(argv[++i]));
    else portal = argv[i];
  }
  synthetic(count, jobs);
  return portal ? survey_share(portal, jobs) : 0;
}
