/*
 * Ties each filter name to a factory, so a search chain can be put together from names alone;
 * every call of a factory allocates a fresh filter, and no two elements share pending transitions
 * or cost bounds.
 */
#include "successor/successor_filters.h"

#include "property/filter_configuration.h"
#include "successor/delay_filter.h"
#include "successor/new_successor_filter.h"
#include "successor/new_transition_filter.h"

namespace verifier {

void registerSuccessorFilters(FilterConfiguration& configuration) {
  configuration.registerFilter(FILTER_NEW_TRANSITION,
                               []() -> pipeline::Connectable* { return new NewTransitionFilter; });
  configuration.registerFilter(FILTER_NEW_SUCCESSOR,
                               []() -> pipeline::Connectable* { return new NewSuccessorFilter; });
  configuration.registerFilter(FILTER_DELAY,
                               []() -> pipeline::Connectable* { return new DelayFilter; });
}

}  // namespace verifier
