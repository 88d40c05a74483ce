/*
 * Uses the hardware thread count as the default number of workers, falling back to 1 when the
 * count is unknown and reported as 0.
 */
#include "tarnvale/workbench/runtime/parallel_for.hpp"

namespace tarnvale::workbench {

unsigned default_jobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace tarnvale::workbench
