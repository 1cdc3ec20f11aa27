/*
 * Lets time pass first and applies the invariants second, because the delay itself ignores them:
 * x=2 under the invariant x<=5 grows to x>=2 and is then cut to 2<=x<=5.
 */
#include "successor/delay_filter.h"

#include "model/system.h"

namespace verifier {

bool mayDelay(model::GlobalState& state) {
  const model::System* system = state.getSystem();
  return !system->anyUrgent(state) && system->countCommitted(state) == 0 &&
         !system->urgentSynchronisationEnabled(state);
}

bool DelayFilter::put(model::Transition* transition) {
  model::GlobalState* state = transition->state;
  if (mayDelay(*state)) state->delay();
  if (!state->getSystem()->checkInvariants(*state)) {
    state->release();
    return false;
  }
  return next->put(transition);
}

}  // namespace verifier
