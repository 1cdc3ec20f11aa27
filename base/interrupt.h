// The process-wide interrupt request: a flag that a signal handler sets and that long-running
// work polls at its safe points (a search between transitions, the byte-code interpreter on
// every loop turn), answering it by throwing Interrupted. Nothing in the libraries sets it; an
// executable that wants Ctrl-C to stop its work installs a handler that does.
#pragma once

#include <csignal>
#include <exception>

namespace base {

// Set by the executable's signal handler; only read elsewhere.
extern volatile std::sig_atomic_t interruptRequested;

// Thrown by work that stopped because an interrupt was requested. Nothing below the executable
// catches it, so it unwinds the whole search; the structures it leaves are cleaned up as for any
// other exception.
class Interrupted : public std::exception {
public:
  const char* what() const noexcept override { return "interrupted"; }
};

}  // namespace base
