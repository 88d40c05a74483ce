#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "tarnvale/workbench/runtime/interrupt.hpp"

namespace tarnvale::workbench {

// The number of workers when --jobs is not given: one per core.
unsigned default_jobs();

// Calls work(worker, index) once for every index below count, on `jobs`
// threads (worker 0 to jobs - 1). Indexes are handed out one at a time as
// workers become free, so items of very uneven cost (a 1x1 surface beside a
// 2048x2048 one) keep every worker busy to the end. Results must be stored
// by index; nothing about the order of the calls is promised. An exception
// thrown by work stops the hand-out and is rethrown here. An interrupt stops
// the hand-out too: items already begun are finished, no other starts, and
// the caller must look at interrupted() before it uses the results.
template <class Work>
void parallel_for(std::size_t count, unsigned jobs, Work&& work) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto run = [&](unsigned worker) {
    try {
      for (std::size_t i = next++; i < count && !interrupted(); i = next++) work(worker, i);
    } catch (...) {
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  if (jobs <= 1) {
    run(0);
  } else {
    std::vector<std::jthread> threads;
    threads.reserve(jobs);
    for (unsigned w = 0; w < jobs; ++w) threads.emplace_back(run, w);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tarnvale::workbench
