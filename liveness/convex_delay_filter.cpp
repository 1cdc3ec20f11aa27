/*
 * Each put narrows the state's zone in place, and one keep flag decides between releasing the
 * state and handing it to next. setProperty must supply a non-null expression first.
 */
#include "liveness/convex_delay_filter.h"

#include <cassert>

#include "model/system.h"
#include "property/property_keys.h"
#include "state/model_context.h"
#include "state/runtime_error.h"
#include "successor/delay_filter.h"

namespace verifier {

void ConvexDelayFilter::setProperty(const char* key, void* value) {
  if (key != KEY_EXPRESSION) return;
  expression = static_cast<TCTLExpression*>(value);
  discrete = expression && expression->isDiscrete();
}

bool ConvexDelayFilter::put(model::Transition* transition) {
  assert(expression && "a property to keep");
  model::GlobalState* state = transition->state;
  // Stays false when evaluation throws, so the catch block falls through to the release below.
  bool keep = false;
  try {
    if (expression->evaluate(*state)) {
      if (mayDelay(*state)) {
        state->delay();
        // The delayed zone still holds the points that satisfied the property, so it cannot
        // come out empty here.
        if (!discrete) expression->evaluate(*state);
      }
      // Checked last, because delaying can carry the zone past an invariant's upper bound.
      keep = state->getSystem()->checkInvariants(*state);
    }
  } catch (const model::CannotEvaluateExpression& failure) {
    state->getContext().reportEvaluationFailure("Cannot evaluate property: ", failure);
  }
  if (!keep) {
    state->release();
    return false;
  }
  return next->put(transition);
}

}  // namespace verifier
