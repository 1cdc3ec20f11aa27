/*
 * Streams a state's transitions straight to the receiver and closes with the end mark. With two
 * enabled transitions the receiver is called three times; with none, it sees the end mark alone.
 */
#include "successor/enumerating_transition_filter.h"

#include "base/errors.h"
#include "model/edge_array_table.h"
#include "property/property_keys.h"

namespace verifier {

void EnumeratingTransitionFilter::initialise() {
  if (!system) throw base::Bug("Transition filter initialised without a system");
  enumerator.initialise(*system);
}

void EnumeratingTransitionFilter::setProperty(const char* key, void* value) {
  if (key == KEY_SYSTEM) system = static_cast<model::System*>(value);
}

bool EnumeratingTransitionFilter::put(model::GlobalState* state) {
  enumerator.enumerate(*state, *this);
  model::Transition end{state, model::emptyEdgeArray()};
  return next->put(&end);
}

void EnumeratingTransitionFilter::emitTransition(model::GlobalState& state,
                                                 const model::Edge* const* edges) {
  // The transition is a local object, so the receiver must not keep its address after put returns.
  model::Transition transition{&state, model::ConstEdgeArray(edges)};
  next->put(&transition);
}

}  // namespace verifier
