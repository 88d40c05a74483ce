#pragma once

#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

// An interrupt (SIGINT, SIGTERM) asks a run to stop rather than ending the
// process where it stands: the handler only records the signal, the workers
// stop taking new items when they see it, files being written are dropped
// before they reach their final names, and the run returns so that the
// progress line is cleared and the process exits with 128 + the signal.
// A second interrupt of the same kind ends the process at once.
void install_interrupt_handlers();

// The signal that interrupted the run, or 0.
int interrupt_signal();
inline bool interrupted() { return interrupt_signal() != 0; }

// What a handler does, for tests and for code that must stop the same way;
// the first signal recorded stays.
void request_interrupt(int signal);
void clear_interrupt();

// The error a step returns when it stops for an interrupt.
tools::RunError interrupted_error();

}  // namespace tarnvale::workbench
