/*
 * Keeps waiting transitions on a last-in, first-out stack.
 */
#include "verifier/waiting_stack.h"

#include "verifier/edge_array_table.h"

namespace verifier {

bool WaitingStack::put(model::Transition* transition) {
  if (transition->edges.edgeCount() == 0) return true;
  // The interned copy lives as long as the process, so the item does not depend on the caller's
  // edge list.
  items.push_back(model::Transition{transition->state, internEdgeArray(transition->edges.get())});
  return true;
}

bool WaitingStack::get(model::Transition& transition) {
  if (items.empty()) return false;
  transition = items.back();
  items.pop_back();
  return true;
}

}  // namespace verifier
