/*
 * Holds the newest transition back while a state is enumerated. A new one pushes the pending one
 * out with a clone, and put sends the last with the original, so three transitions cost two
 * clones.
 */
#include "successor/new_transition_filter.h"

#include "model/edge_array_table.h"

namespace verifier {

namespace {

// Puts the saved pending transition back however put ends.
class PendingGuard {
public:
  PendingGuard(model::ConstEdgeArray& pending) : pending(pending), saved(pending) {
    // A nested put must start empty, or its first emission would send the outer transition out
    // with a clone of the inner state.
    pending = model::emptyEdgeArray();
  }
  ~PendingGuard() { pending = saved; }
  PendingGuard(const PendingGuard&) = delete;
  PendingGuard& operator=(const PendingGuard&) = delete;

private:
  model::ConstEdgeArray& pending;
  model::ConstEdgeArray saved;
};

bool hasEdges(model::ConstEdgeArray edges) { return !edges.isNull() && edges[0] != nullptr; }

}  // namespace

bool NewTransitionFilter::put(model::GlobalState* state) {
  PendingGuard guard(pending);
  enumerate(*state);
  if (!hasEdges(pending)) {
    state->release();
    return true;
  }
  model::Transition last{state, pending};
  next->put(&last);
  return true;
}

void NewTransitionFilter::emitTransition(model::GlobalState& state,
                                         const model::Edge* const* edges) {
  if (hasEdges(pending)) {
    model::Transition earlier{state.clone(), pending};
    next->put(&earlier);
  }
  pending = state.getSystem()->getEdgeArrays().intern(edges);
}

}  // namespace verifier
