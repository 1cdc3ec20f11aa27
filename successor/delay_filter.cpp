/*
 * Each successor is delayed in place, then cut by its invariants before moving on.
 */
#include "successor/delay_filter.h"

#include "model/system.h"

namespace verifier {

bool mayDelay(model::GlobalState& state) { return state.getSystem()->mayDelay(state); }

bool DelayFilter::put(model::Transition* transition) {
  model::GlobalState* state = transition->state;
  if (mayDelay(*state)) state->delay();
  // Must follow the delay, which can carry clocks past their invariant bounds.
  if (!state->getSystem()->checkInvariants(*state)) {
    state->release();
    return false;
  }
  return next->put(transition);
}

}  // namespace verifier
