// How the compiler, which sits below the successor generation, obtains the expression of the
// `deadlock` predicate: whoever sets up a compilation hands it a factory from the layer that
// implements the predicate, and the compiler asks it for the expression of the system.
#pragma once

#include "property/tctl_expression.h"

namespace model {
class System;
}

namespace verifier {

// Returns the deadlock expression of `system` (not null). The system is only passed along.
using DeadlockFactory = TCTLExpressionRef (*)(model::System* system);

}  // namespace verifier
