/*
 * Passes a run-time clock bound on only if zones can hold it; otherwise throws.
 */
#include "compiler/checked_bound.h"

#include "dbm/raw_bound.h"
#include "state/runtime_error.h"

namespace compiler {

int32_t CheckedBound::evaluate(model::PublicState& state) {
  const int32_t value = bound->evaluate(state);
  if (value > DBM_MAX_CONSTANT || value < -DBM_MAX_CONSTANT) {
    // Widened before negating, because the negation of INT32_MIN does not fit 32 bits.
    const int64_t written = flipped ? -static_cast<int64_t>(value) : value;
    throw model::CannotEvaluateExpression("Clock bound %lld out of range at line %d",
                                          static_cast<long long>(written), line);
  }
  return value;
}

}  // namespace compiler
