// Interrupting a verification from the keyboard: the first SIGINT only sets a flag, which the
// running search polls through its job and answers by stopping cleanly; a second SIGINT ends
// the process at once, as it would without a handler.
#pragma once

#include <csignal>

namespace cli {

// Set by the SIGINT handler; nothing else happens in the handler.
extern volatile std::sig_atomic_t interruptRequested;

// Installs the handler (once per process).
void installInterruptHandler();

// The exit status of a run that was interrupted: 128 + SIGINT, as a shell reports it.
constexpr int EXIT_INTERRUPTED = 128 + SIGINT;

}  // namespace cli
