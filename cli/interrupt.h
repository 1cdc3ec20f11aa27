// Interrupting a verification from the keyboard: the first SIGINT only sets the process-wide
// interrupt flag, which the running search polls through its job (and the byte-code interpreter
// on every loop turn) and answers by stopping cleanly; a second SIGINT ends the process at once,
// as it would without a handler.
#pragma once

#include <csignal>

#include "base/interrupt.h"

namespace cli {

// Set by the SIGINT handler; nothing else happens in the handler.
using base::interruptRequested;

// Installs the handler (once per process).
void installInterruptHandler();
// The same for SIGTERM: mpirun passes a Ctrl-C on to its processes as SIGTERM (and kills them
// a second later), and a distributed run stops cleanly on it.
void installTerminationHandler();

// The exit status of a run that was interrupted: 128 + SIGINT, as a shell reports it.
constexpr int EXIT_INTERRUPTED = 128 + SIGINT;

}  // namespace cli
