/*
 * Registers the default factories of the successor generation filters and connects the deadlock
 * predicate to the hook the compiler reads.
 */
#include "verifier/successor_filters.h"

#include "verifier/core/deadlock_hook.h"
#include "verifier/core/filter_configuration.h"
#include "verifier/deadlock_expr.h"
#include "verifier/delay_filter.h"
#include "verifier/new_successor_filter.h"
#include "verifier/new_transition_filter.h"

namespace verifier {

void installSuccessorGeneration() {
  // Each call of a registered factory creates a new filter, so pipelines need not share one
  // instance's state.
  FilterConfiguration::setDefault(
      FILTER_NEW_TRANSITION, []() -> pipeline::Connectable* { return new NewTransitionFilter; });
  FilterConfiguration::setDefault(
      FILTER_NEW_SUCCESSOR, []() -> pipeline::Connectable* { return new NewSuccessorFilter; });
  FilterConfiguration::setDefault(FILTER_DELAY,
                                  []() -> pipeline::Connectable* { return new DelayFilter; });
  setDeadlockFactory(&deadlockPredicate);
}

}  // namespace verifier
