/*
 * Stores one file-local function pointer, where each installation replaces the one before it.
 */
#include "verifier/core/deadlock_hook.h"

namespace verifier {

namespace {

DeadlockFactory installed = nullptr;

}  // namespace

void setDeadlockFactory(DeadlockFactory factory) { installed = factory; }

DeadlockFactory getDeadlockFactory() { return installed; }

}  // namespace verifier
