/*
 * Sets glibc malloc thresholds so that freed memory stays in the process for reuse rather than
 * going back to the system.
 */
#include "tarnvale/workbench/runtime/memory_policy.hpp"

#include <malloc.h>

namespace tarnvale::workbench {

void keep_freed_memory() {
  constexpr int kMiB = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, 64 * kMiB);
  mallopt(M_TRIM_THRESHOLD, 128 * kMiB);
}

}  // namespace tarnvale::workbench
