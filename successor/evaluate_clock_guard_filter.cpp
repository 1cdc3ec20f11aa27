/*
 * Guards add up on a single zone: 0<=x<=9 under x>=2 and then x<=4 is passed on as 2<=x<=4.
 */
#include "successor/evaluate_clock_guard_filter.h"

namespace verifier {

bool EvaluateClockGuardFilter::put(model::Transition* transition) {
  model::GlobalState* state = transition->state;
  for (const model::Edge* const* e = transition->edges.get(); *e != nullptr; ++e) {
    if (!(*e)->applyClockGuard(*state)) {
      state->release();
      return false;
    }
  }
  return next->put(transition);
}

}  // namespace verifier
