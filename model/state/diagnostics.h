// The process-wide diagnostics switch: when set, items that are treated as disabled because
// their guard, invariant, synchronisation or property cannot be evaluated are reported on the
// error stream with the reason. Off by default; the checker sets it from the options.
#pragma once

#include <exception>

namespace model {

extern bool diagnostics;

// Writes prefix and the exception's message as one line on the error stream when diagnostics
// is set.
void reportEvaluationFailure(const char* prefix, const std::exception& failure);

}  // namespace model
