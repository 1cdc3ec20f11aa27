/*
 * Turns SIGINT and SIGTERM into a request to stop, through one shared handler.
 */
#include "cli/interrupt.h"

#include <signal.h>

namespace cli {

namespace {

void onInterrupt(int) { interruptRequested = 1; }

}  // namespace

void installInterruptHandler() {
  struct sigaction action = {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second SIGINT takes the default action
  sigaction(SIGINT, &action, nullptr);
}

void installTerminationHandler() {
  struct sigaction action = {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // The reset is per signal: a first SIGTERM after a SIGINT still only sets the flag.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace cli
