/*
 * Turns a transition into its bare state, with the mark computed while the edges are still at
 * hand; the state itself is neither copied nor released here.
 */
#include "successor/successor_to_global_state_filter.h"

#include "property/property_keys.h"
#include "state/model_context.h"

namespace verifier {

int32_t searchMarkFor(model::Reduction mode, model::GlobalState& state,
                      model::ConstEdgeArray edges) {
  if (mode == model::Reduction::NONE) return 1;
  const model::System* owner = state.getSystem();
  // With a committed process present, the loop-entry test below decides, as it does for every mode
  // value other than these two.
  if (mode == model::Reduction::CONSERVATIVE && owner->countCommitted(state) == 0) return 1;
  return owner->noLoopEntry(edges, state) ? 0 : 1;
}

void SuccessorToGlobalStateFilter::setProperty(const char* key, void* value) {
  if (key == KEY_SYSTEM) system = static_cast<model::System*>(value);
}

bool SuccessorToGlobalStateFilter::put(model::Transition* transition) {
  model::GlobalState* state = transition->state;
  state->searchMark = searchMarkFor(state->getContext().reduction, *state, transition->edges);
  return next->put(state);
}

}  // namespace verifier
