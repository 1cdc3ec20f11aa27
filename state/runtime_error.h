// The exceptions raised while a compiled model runs: RuntimeError for a model or registry that
// this process cannot handle, CannotEvaluateExpression for a guard, update or property that
// fails on one particular state (division by zero, an index or value out of range). Both keep
// their printf-formatted message in the fixed buffer of base::FormattedError.
#pragma once

#include "base/errors.h"

namespace model {

class RuntimeError : public base::FormattedError {
public:
  explicit RuntimeError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// Callers catch it, treat the item as disabled or discarded and, with diagnostics on, print
// the message after their own prefix.
class CannotEvaluateExpression : public base::FormattedError {
public:
  explicit CannotEvaluateExpression(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

}  // namespace model
