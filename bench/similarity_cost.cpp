// What finding look-alikes costs.
//
// 1. With a portal archive: the survey's decoding step (--no-thumbnails, on
//    JOBS workers) and its likeness step (groups, index, lists), each timed,
//    and the likeness step's share of the two.
// 2. COUNT synthetic descriptors (default 100,000): the graph index built and
//    every picture's 13 nearest asked on JOBS workers, beside exact search
//    over the same descriptors, timed on a sample of queries and scaled to
//    all of them. They are drawn around the archive's own descriptors (each
//    a material with variants a little apart, as a larger archive of the
//    same kind would hold), or without an archive around random centres
//    close enough for their variants to mingle (the graph's hardest case).
//
// usage: similarity_cost [--count N] [--jobs N] [PORTAL]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tarnvale/workbench/runtime/parallel_for.hpp"
#include "tarnvale/workbench/survey/likeness.hpp"
#include "tarnvale/workbench/survey/survey.hpp"
#include "tarnvale/dat/similar_surfaces.hpp"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<tarnvale::AppearanceDescriptor> clustered(std::size_t count,
                                                      std::vector<tarnvale::AppearanceDescriptor> centres) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> centre(0.0f, 0.1f);
  std::normal_distribution<float> spread(0.0f, centres.empty() ? 0.03f : 0.02f);
  if (centres.empty()) {
    centres.resize(count / 10 + 1);
    for (auto& c : centres) {
      for (float& v : c) v = centre(random);
    }
  }
  std::vector<tarnvale::AppearanceDescriptor> out(count);
  for (auto& d : out) {
    const auto& c = centres[random() % centres.size()];
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = c[i] + spread(random);
  }
  return out;
}

void synthetic(std::size_t count, unsigned jobs, std::vector<tarnvale::AppearanceDescriptor> centres) {
  using namespace tarnvale;
  const bool real = !centres.empty();
  const auto descriptors = clustered(count, std::move(centres));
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
  std::printf("%zu synthetic descriptors (%s), --jobs %u: graph built in %.2f s, searched in %.2f s, %.2f s in all\n",
              count, real ? "around the archive's" : "mingled random clusters", jobs, build, search, build + search);
  std::printf("  exact search (%zu queries scaled to all): %.1f s, %.1fx the graph\n", sample, exact_all,
              exact_all / (build + search));
}

// The archive's descriptors, one per decoded surface.
std::vector<tarnvale::AppearanceDescriptor> survey_share(const char* path, unsigned jobs) {
  using namespace tarnvale;
  const auto portal = DatDatabase::open(path);
  if (!portal) return {};
  std::ostringstream err;
  const std::vector<std::uint32_t> ids = workbench::surface_ids(*portal);
  workbench::ProgressLine progress(err, false, "surfaces", ids.size());
  auto started = Clock::now();
  auto rows = workbench::survey_surfaces(*portal, ids, jobs, nullptr, progress);
  if (!rows) return {};
  const double decode = since(started);
  started = Clock::now();
  workbench::attach_likeness(*rows, jobs);
  const double likeness = since(started);
  std::printf("%s: %zu surfaces, --jobs %u: decoding and measuring %.3f s, likeness %.3f s (%.1f%% of the two)\n",
              path, ids.size(), jobs, decode, likeness, 100 * likeness / (decode + likeness));
  std::vector<AppearanceDescriptor> descriptors;
  for (const auto& row : *rows) {
    if (row.facts) descriptors.push_back(row.facts->appearance);
  }
  return descriptors;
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
  std::vector<tarnvale::AppearanceDescriptor> centres;
  if (portal) {
    centres = survey_share(portal, jobs);
    if (centres.empty()) return 1;
  }
  synthetic(count, jobs, std::move(centres));
  return 0;
}
