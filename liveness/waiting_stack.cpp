/*
 * Keeps pending transitions in a vector used as a stack, both ends of the exchange working at its
 * back.
 */
#include "liveness/waiting_stack.h"

#include "model/system.h"

namespace verifier {

bool WaitingStack::put(model::Transition* transition) {
  if (transition->edges.edgeCount() == 0) return true;
  model::EdgeArrayTable& arrays = transition->state->getSystem()->getEdgeArrays();
  // The caller's edge array need not outlive this call: the stored one belongs to the system's
  // table.
  items.push_back(model::Transition{transition->state, arrays.intern(transition->edges.get())});
  return true;
}

bool WaitingStack::get(model::Transition& transition) {
  if (items.empty()) return false;
  transition = items.back();
  items.pop_back();
  return true;
}

}  // namespace verifier
