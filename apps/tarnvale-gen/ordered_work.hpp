#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace tarnvale_gen {

// Calls produce(i) for every index below count on `jobs` worker threads and
// consume(i, result) on the calling thread in index order, so what consume
// builds never depends on the number of workers. At most `window` results
// are made ahead of the one consume waits for, which bounds the memory the
// results take however many items there are. With one job everything runs
// on the calling thread. An exception from either side stops the work and
// the first one caught is rethrown here; failures that must be reported in
// index order belong in the results.
template <class Produce, class Consume>
void produce_in_order(std::size_t count, unsigned jobs, std::size_t window, Produce&& produce, Consume&& consume) {
  using Result = std::invoke_result_t<Produce&, std::size_t>;
  if (jobs <= 1) {
    for (std::size_t i = 0; i < count; ++i) consume(i, produce(i));
    return;
  }
  window = std::max<std::size_t>(window, 1);
  std::mutex mutex;
  std::condition_variable made, taken;
  std::vector<std::optional<Result>> ring(window);  // the result of index i waits at i % window
  std::size_t next = 0, consumed = 0;
  bool stop = false;
  std::exception_ptr failure;

  auto work = [&] {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex);
        taken.wait(lock, [&] { return stop || next >= count || next < consumed + window; });
        if (stop || next >= count) return;
        i = next++;
      }
      try {
        Result result = produce(i);
        const std::lock_guard lock(mutex);
        ring[i % window] = std::move(result);
      } catch (...) {
        const std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
      }
      made.notify_all();
      taken.notify_all();
    }
  };
  std::vector<std::jthread> workers;
  try {
    for (unsigned w = 0; w < jobs; ++w) workers.emplace_back(work);
    for (std::size_t i = 0; i < count; ++i) {
      std::optional<Result> result;
      {
        std::unique_lock lock(mutex);
        made.wait(lock, [&] { return stop || ring[i % window].has_value(); });
        if (stop) break;
        result.swap(ring[i % window]);
        ++consumed;
      }
      taken.notify_all();
      consume(i, std::move(*result));
    }
  } catch (...) {
    const std::lock_guard lock(mutex);
    if (!failure) failure = std::current_exception();
    stop = true;
  }
  {
    const std::lock_guard lock(mutex);
    stop = true;
  }
  taken.notify_all();
  workers.clear();  // joins
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tarnvale_gen
