// How the compiler, which sits below the successor generation, obtains the expression of the
// `deadlock` predicate: the layer that implements it installs a factory here, and the compiler
// asks it for the expression of the system being compiled. Process-wide; null until installed.
#pragma once

#include "verifier/core/tctl_expression.h"

namespace model {
class System;
}

namespace verifier {

// Returns the deadlock expression of `system` (not null). The system is only passed along.
using DeadlockFactory = TCTLExpressionRef (*)(model::System* system);

// Installs the factory (null removes it).
void setDeadlockFactory(DeadlockFactory factory);
// The installed factory, or null.
DeadlockFactory getDeadlockFactory();

}  // namespace verifier
