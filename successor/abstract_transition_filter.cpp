/*
 * Ties the cost check to the enumeration: a state that is not pruned is enumerated with this
 * object as the receiver, so the enabled transitions come back through the subclass's
 * emitTransition.
 */
#include "successor/abstract_transition_filter.h"

#include "base/errors.h"
#include "property/property_keys.h"

namespace verifier {

void AbstractTransitionFilter::initialise() {
  if (!system) throw base::Bug("Transition filter initialised without a system");
  enumerator.initialise(*system);
}

void AbstractTransitionFilter::setProperty(const char* key, void* value) {
  if (key == KEY_SYSTEM) {
    system = static_cast<model::System*>(value);
    return;
  }
  cost.setProperty(key, value);
}

void AbstractTransitionFilter::enumerate(model::GlobalState& state) {
  if (cost.prunes(state)) return;
  enumerator.enumerate(state, *this);
}

}  // namespace verifier
