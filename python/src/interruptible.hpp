#pragma once

#include <chrono>
#include <csignal>
#include <future>
#include <type_traits>
#include <utility>

#include <pybind11/pybind11.h>

#include "tarnvale/workbench/runtime/interrupt.hpp"

namespace tarnvale::python {

// How often a long call looks for a pending Ctrl-C.
inline constexpr std::chrono::milliseconds kSignalPoll{20};

// Runs a long piece of the workbench's work (a survey, the world count) on a
// thread of its own with the GIL released, while the calling thread wakes
// every kSignalPoll to let Python run its signal handlers. A handler that
// raises (Ctrl-C's KeyboardInterrupt) sets the workbench's interrupt flag,
// so that its workers stop at the item each is on, exactly as the command
// line tool stops on SIGINT; once the work has returned the flag is cleared
// for the next call and the handler's exception propagates. The archives are
// only read, so they stay usable.
template <class Work>
std::invoke_result_t<Work> run_interruptible(Work work) {
  auto done = std::async(std::launch::async, std::move(work));
  for (;;) {
    {
      const pybind11::gil_scoped_release released;
      if (done.wait_for(kSignalPoll) == std::future_status::ready) break;
    }
    if (PyErr_CheckSignals() != 0) {
      workbench::request_interrupt(SIGINT);
      {
        const pybind11::gil_scoped_release released;
        done.wait();
      }
      workbench::clear_interrupt();
      throw pybind11::error_already_set();
    }
  }
  return done.get();
}

}  // namespace tarnvale::python
