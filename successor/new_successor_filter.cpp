/*
 * Fires a transition on the state it already carries, with no copy. Each stage either leaves that
 * state fit for the next or ends with it released and false returned, so the receiver sees fully
 * updated successors alone. The cost test stands last because the updates may change the cost.
 */
#include "successor/new_successor_filter.h"

#include "property/property_keys.h"
#include "state/model_context.h"
#include "state/runtime_error.h"

namespace verifier {

void NewSuccessorFilter::setProperty(const char* key, void* value) {
  if (key == KEY_SYSTEM) {
    system = static_cast<model::System*>(value);
    // Both expressions are replaced along with the system; a null system leaves them null, and put
    // then skips them.
    beforeUpdate = system ? system->getBeforeUpdate() : nullptr;
    afterUpdate = system ? system->getAfterUpdate() : nullptr;
    return;
  }
  cost.setProperty(key, value);
}

bool NewSuccessorFilter::put(model::Transition* transition) {
  model::GlobalState* state = transition->state;
  const model::Edge* const* edges = transition->edges.get();
  try {
    for (const model::Edge* const* e = edges; *e != nullptr; ++e) {
      if (!(*e)->applyClockGuard(*state)) {
        state->release();
        return false;
      }
    }
    for (const model::Edge* const* e = edges; *e != nullptr; ++e) {
      state->setLocationIndex(static_cast<uint32_t>((*e)->process),
                              static_cast<uint32_t>((*e)->target->globalIndex));
    }
    if (beforeUpdate) beforeUpdate->evaluate(*state);
    for (const model::Edge* const* e = edges; *e != nullptr; ++e) (*e)->applyUpdate(*state);
    if (afterUpdate) afterUpdate->evaluate(*state);
  } catch (const model::CannotEvaluateExpression& failure) {
    // The context is reached through the state, so the report has to come before the release.
    state->getContext().reportEvaluationFailure(
        "State discarded: ", failure, [transition] { return transition->edges.describe(); });
    state->release();
    return false;
  }
  if (cost.prunes(*state)) {
    state->release();
    return false;
  }
  return next->put(transition);
}

}  // namespace verifier
