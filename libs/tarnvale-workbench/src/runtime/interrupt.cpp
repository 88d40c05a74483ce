#include "tarnvale/workbench/runtime/interrupt.hpp"

#include <atomic>
#include <csignal>

namespace tarnvale::workbench {

namespace {

// A lock-free atomic is safe to touch from a signal handler.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void record_signal(int signal) { request_interrupt(signal); }

}  // namespace

void install_interrupt_handlers() {
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART: reads and writes in progress go on instead of failing with
  // EINTR. SA_RESETHAND: a second interrupt meets the default action, so a
  // run that does not stop can still be ended.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int interrupt_signal() { return g_signal.load(std::memory_order_relaxed); }

void request_interrupt(int signal) {
  int none = 0;
  g_signal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
}

void clear_interrupt() { g_signal.store(0, std::memory_order_relaxed); }

tools::RunError interrupted_error() { return tools::RunError("interrupted"); }

}  // namespace tarnvale::workbench
