/*
 * Turns a transition whose state passes both delay tests into a pair that lives only for the
 * downstream call.
 */
#include "liveness/unboundedness_detector.h"

#include "successor/delay_filter.h"

namespace verifier {

bool UnboundednessDetector::put(model::Transition* transition) {
  model::GlobalState& state = *transition->state;
  if (state.isTimeUnbounded() && mayDelay(state)) {
    TraceIdPair ids{state.traceId, state.traceId};
    next->put(&ids);
  }
  return true;
}

}  // namespace verifier
